#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "base/answer_text.h"
#include "fuzz_check.h"
#include "vendra/xml_decode.h"
#include "xml_answer_sink.h"

// The answer also goes through the decoder that reads it as it arrives, in
// pieces and with a charset that its size picks (so the seeds stay whole
// answers): whichever way, the outcome is the same. The charsets keep ASCII
// as it is, so the seeds' markup reads the same in each.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kTypes[] = {"text/xml; charset=utf-8", "text/xml; charset=shift_jis",
                                         "text/xml; charset=windows-1252", "text/xml"};
  const std::string_view content_type = kTypes[size % std::size(kTypes)];
  const std::size_t piece = 1 + size / std::size(kTypes) % 13;
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  const auto trips = vendra::decode_trip_list(base::answer_text(body, content_type));
  if (trips) {
    for (const auto& trip : *trips) FUZZ_CHECK(!trip.empty());
  }
  vendra::XmlAnswerSink<vendra::TripList> sink;
  sink.begin(200, content_type);
  for (std::size_t at = 0; at < body.size(); at += piece) sink.piece(body.substr(at, piece));
  const auto streamed = sink.finish(content_type);
  FUZZ_CHECK(static_cast<bool>(trips) == static_cast<bool>(streamed));
  FUZZ_CHECK(trips ? *trips == *streamed : trips.error() == streamed.error());
  return 0;
}
