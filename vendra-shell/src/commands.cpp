/*
 * Builds the constant table that ties each command word to the function that runs it, and hands it
 * out as a span. Some entries carry a third value, kRequestFailed or kDetailFailed; the others
 * keep that field's default.
 */
#include <array>

#include "shell.h"

namespace vendra_shell {
namespace {

void cmd_help(Shell& shell, Words /*args*/) {
  shell.out << "1. compose a search using\n"
               " - from <location>\n"
               " - to <location>'\n"
               " - time <HH:MM>\n"
               "2. make the search using 'next'\n"
               "3. show journey leg details with 'details <index>'\n\n";
}

// Ends nothing by itself: it clears the flag and returns like other commands.
void cmd_exit(Shell& shell, Words /*args*/) { shell.running = false; }

constexpr std::array kCommands = {
    Command{"help", cmd_help},
    Command{"from", cmd_from, kRequestFailed},
    Command{"to", cmd_to, kRequestFailed},
    Command{"loc", cmd_loc, kRequestFailed},
    Command{"time", cmd_time},
    Command{"date", cmd_date},
    Command{"match", cmd_match, kRequestFailed},
    Command{"kolvo", cmd_kolvo, kRequestFailed},
    Command{"next", cmd_next, kRequestFailed},
    Command{"nexts", cmd_nexts, kRequestFailed},
    Command{"status", cmd_status},
    Command{"drop", cmd_drop},
    Command{"details", cmd_details, kDetailFailed},
    Command{"push", cmd_push},
    Command{"pop", cmd_pop},
    Command{"all", cmd_all},
    Command{"exit", cmd_exit},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const Command> commands() { return kCommands; }

}  // namespace vendra_shell
