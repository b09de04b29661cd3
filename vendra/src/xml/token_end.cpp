/*
 * Finds where a piece of markup or a reference ends in text that may arrive in several parts.
 * find() jumps over long stretches with memchr and gives the other bytes one by one to step(), a
 * state machine that returns true at the byte that completes the token or shows that it is
 * malformed. The state, the open quote and the count live in the object, so after npos the next
 * call must be given the bytes that follow. Neither function goes back to State::kFirst once a
 * token has begun.
 */
#include "token_end.h"

#include <cstring>

namespace vendra::xml {
namespace {

bool is_quote(char c) { return c == '"' || c == '\''; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A byte that a reference's name or number can hold; bytes from 0x80 are
// taken to be part of a name.
bool in_reference(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == ':' || c == '-' || c == '.' || c == '#';
}

constexpr std::string_view kCdataPrefix = "CDATA[";

}  // namespace

// The result counts from the start of these bytes, not of the token, and includes the byte that
// ended it.
std::size_t TokenEnd::find(std::string_view bytes) {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  for (const char* p = begin; p < end; ++p) {
    // Long stretches that only a few bytes can end are searched for those.
    switch (state_) {
      case State::kTagQuote:
      case State::kDoctypeQuote:
      case State::kDeclarationQuote: {
        const char* const next = static_cast<const char*>(std::memchr(p, quote_, end - p));
        // '<' may not stand in a tag's quoted value and ends the token at once. The search stops
        // at the closing quote, since a '<' beyond it is not in the value.
        const char* const lt =
            state_ == State::kTagQuote
                ? static_cast<const char*>(std::memchr(p, '<', (next ? next : end) - p))
                : nullptr;
        if (lt != nullptr) return lt + 1 - begin;
        if (next == nullptr) return std::string_view::npos;
        // The closing quote itself still goes through step(), which leaves the quoted state.
        p = next;
        break;
      }
      case State::kComment:
      case State::kCdata:
        // Jumping is right only while no '-' or ']' is pending; otherwise the very next byte
        // decides, even when it comes in a later call.
        if (count_ == 0) {
          const char* const next = static_cast<const char*>(
              std::memchr(p, state_ == State::kComment ? '-' : ']', end - p));
          if (next == nullptr) return std::string_view::npos;
          p = next;
        }
        break;
      default:
        break;
    }
    if (step(*p)) return p + 1 - begin;
  }
  return std::string_view::npos;
}

bool TokenEnd::step(char c) {
  switch (state_) {
    case State::kFirst:
      state_ = c == '&' ? State::kReference : State::kLt;
      return false;
    case State::kReference:
      // The first byte that cannot belong to the reference ends it, whether it is the ';' or not.
      return !in_reference(c);
    case State::kLt:
      if (c == '/') {
        state_ = State::kEndTag;
      } else if (c == '?') {
        state_ = State::kPi;
      } else if (c == '!') {
        state_ = State::kBang;
      } else {
        state_ = State::kTag;
        // The byte already belongs to the tag, so it is judged again in the new state: "<>" ends
        // here.
        return step(c);
      }
      return false;
    case State::kTag:
      if (is_quote(c)) {
        quote_ = c;
        state_ = State::kTagQuote;
        return false;
      }
      return c == '>' || c == '<';
    case State::kTagQuote:
      if (c == quote_) state_ = State::kTag;
      // find() catches '<' before it gets here.
      return c == '<';
    case State::kEndTag:
      return c == '>' || c == '<';
    case State::kPi:
      if (c == '?') state_ = State::kPiQuestion;
      return false;
    case State::kPiQuestion:
      if (c == '>') return true;
      if (c != '?') state_ = State::kPi;
      return false;
    case State::kBang:
      if (c == '-') {
        state_ = State::kBangDash;
      } else if (c == '[') {
        state_ = State::kCdataPrefix;
        count_ = 0;
      } else {
        state_ = State::kDoctype;
        return step(c);
      }
      return false;
    case State::kBangDash:
      if (c != '-') return true;
      state_ = State::kComment;
      count_ = 0;
      return false;
    case State::kComment:
    case State::kSubsetComment:
      // "--" may only end a comment.
      if (count_ == 2) {
        // After "--" a comment of its own ends here whatever the byte; in the subset only '>'
        // closes it and the scan goes on.
        if (c != '>') return true;
        if (state_ == State::kComment) return true;
        state_ = State::kSubset;
        count_ = 0;
        return false;
      }
      count_ = c == '-' ? count_ + 1 : 0;
      return false;
    case State::kCdataPrefix:
      // count_ is the number of prefix bytes matched so far; the first mismatch ends the token.
      if (c != kCdataPrefix[count_]) return true;
      if (++count_ == kCdataPrefix.size()) {
        state_ = State::kCdata;
        count_ = 0;
      }
      return false;
    case State::kCdata:
      if (c == '>' && count_ >= 2) return true;
      // The count stops at 2, so that in "]]]>" the third ']' keeps it there and '>' still ends
      // the section.
      count_ = c == ']' ? (count_ < 2 ? count_ + 1 : 2) : 0;
      return false;
    case State::kDoctype:
      if (is_quote(c)) {
        quote_ = c;
        state_ = State::kDoctypeQuote;
      } else if (c == '[') {
        state_ = State::kSubset;
      }
      // Only outside quotes and the subset does '>' end the declaration.
      return c == '>' || c == '<';
    case State::kDoctypeQuote:
      if (c == quote_) state_ = State::kDoctype;
      return false;
    case State::kSubset:
      if (c == '<') state_ = State::kSubsetLt;
      if (c == ']') state_ = State::kDoctypeTail;
      // Between declarations a quote or '>' has no place, so the token ends there as malformed.
      return is_quote(c) || c == '>';
    case State::kSubsetLt:
      if (c == '?') {
        state_ = State::kSubsetPi;
        return false;
      }
      if (c == '!') {
        state_ = State::kSubsetBang;
        return false;
      }
      return true;
    case State::kSubsetBang:
      if (c == '-') {
        state_ = State::kSubsetBangDash;
        return false;
      }
      state_ = State::kDeclaration;
      // Judged again as part of the declaration, so the '>' of "<!>" leads back to the subset.
      return step(c);
    case State::kSubsetBangDash:
      if (c != '-') return true;
      state_ = State::kSubsetComment;
      count_ = 0;
      return false;
    case State::kSubsetPi:
      if (c == '?') state_ = State::kSubsetPiQuestion;
      return false;
    case State::kSubsetPiQuestion:
      if (c == '>') {
        state_ = State::kSubset;
      } else if (c != '?') {
        state_ = State::kSubsetPi;
      }
      return false;
    case State::kDeclaration:
      if (is_quote(c)) {
        quote_ = c;
        state_ = State::kDeclarationQuote;
      } else if (c == '>') {
        state_ = State::kSubset;
      }
      return c == '<';
    case State::kDeclarationQuote:
      if (c == quote_) state_ = State::kDeclaration;
      // Quoted '<' and '>' are passed over, so the value in <!ENTITY a "<b>"> does not end the
      // declaration early.
      return false;
    case State::kDoctypeTail:
      // After ']' only white space may come before the byte that ends the token, which is '>' when
      // well-formed.
      return !is_space(c);
  }
  return true;
}

}  // namespace vendra::xml
