/*
 * Parses a text in one final call and reports whether expat accepted it, freeing the parser on
 * either outcome.
 */
#include "expat_parse.h"

#include <expat.h>

namespace bench {
namespace {

void XMLCALL ignore_start(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ignore_end(void*, const XML_Char*) {}
void XMLCALL ignore_text(void*, const XML_Char*, int) {}

}  // namespace

bool expat_parse(std::string_view text) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr) return false;
  // Even empty handlers make expat prepare their arguments and call out, as it must for a decoder.
  XML_SetElementHandler(parser, ignore_start, ignore_end);
  XML_SetCharacterDataHandler(parser, ignore_text);
  const bool ok =
      XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

}  // namespace bench
