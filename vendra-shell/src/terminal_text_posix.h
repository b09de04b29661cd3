#pragma once

#include <string>
#include <string_view>

namespace vendra_shell {

// Writes straight to the terminal, past the C stream and its buffer.
void write_out(std::string_view text);

// What the terminal echoed for a control key (Ctrl-C, Ctrl-Z) while it was
// not in the line editor's mode.
std::string echoed(std::string_view mark);

int terminal_columns();

// libedit drops every non-ASCII byte unless the character type locale is
// UTF-8; only LC_CTYPE is touched, so nothing the shell prints changes.
void use_utf8_ctype();

// The line editor's wide text and the shell's UTF-8, both ways; LC_CTYPE is
// UTF-8 (above).
std::string utf8_of(const wchar_t* begin, const wchar_t* end);
std::wstring wide_of(std::string_view text);

// How many columns the text takes on the terminal.
int columns_of(const std::wstring& text);

}  // namespace vendra_shell
