#pragma once

#include <pylon/message.pb.h>

#include <iosfwd>
#include <memory>
#include <string>

namespace pylon {

/// Whether a status lies in 200 to 299.
constexpr bool Succeeded(Status status) { return status >= Ok && status < MultipleChoices; }

/// Whether the message is a response, or a call with a result, whose status is a success.
bool Succeeded(const std::shared_ptr<Message>& message);

/// One line for the log, with a long payload cut and a secret one left out.
std::string to_string(const Message& message);
std::ostream& operator<<(std::ostream& out, const Message& message);

namespace pylon_internal {

/// The message's head (an empty one when it is absent); null for a kind that has none.
const Head* find_head(const Message& message);

/// The message's head, created when absent; null for a kind that has none.
Head* find_mutable_head(Message& message);

/// The message's body; null when it has none.
const Body* find_body(const Message& message);

/// The bytes or text that a body holds; empty when it holds neither.
const std::string& content_of(const Body& body);

/// The status of a response or of a call's result; `UnknownStatus` for anything else.
Status status_of(const Message& message);

/// Stores data as text when the format is one of text and the data is valid UTF-8, else as bytes:
/// no peer can parse a message whose text member holds anything else.
void fill_body(Body& body, Format format, std::string data);

}  // namespace pylon_internal
}  // namespace pylon
