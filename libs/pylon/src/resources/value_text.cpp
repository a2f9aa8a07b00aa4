#include "resources/value_text.h"

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/message_differencer.h>
#include <tansy/text.h>

namespace pylon::pylon_internal {
namespace {

using google::protobuf::util::MessageDifferencer;

// The text is complete only once the stream is gone, which is when this returns.
void append_differences(const google::protobuf::Message& old_value,
                        const google::protobuf::Message& new_value, std::string& text) {
  google::protobuf::io::StringOutputStream stream(&text);
  MessageDifferencer::StreamReporter reporter(&stream);
  MessageDifferencer differencer;
  differencer.set_report_matches(false);
  differencer.set_report_moves(false);
  differencer.ReportDifferencesTo(&reporter);
  differencer.Compare(old_value, new_value);
}

}  // namespace

std::string describe_changes(const google::protobuf::Message* old_value,
                             const google::protobuf::Message* new_value) {
  if (!old_value) return new_value ? "added: " + new_value->ShortDebugString() : "";
  if (!new_value) return "deleted: " + old_value->ShortDebugString();
  std::string text;
  append_differences(*old_value, *new_value, text);
  return text;
}

SerdesException without_input(const SerdesException& failure) {
  return SerdesException(tansy::split_pair(failure.what(), ":").first);
}

}  // namespace pylon::pylon_internal
