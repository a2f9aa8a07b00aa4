#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <ctime>
#include <optional>
#include <string>

/// "Sun, 06 Nov 1994 08:49:37 GMT"; without an argument, now.
std::string Format_HTTP_Date(const boost::posix_time::ptime& time);
std::string Format_HTTP_Date(std::time_t time);
std::string Format_HTTP_Date();

/// Empty when the text has any other form.
std::optional<boost::posix_time::ptime> Parse_HTTP_Date(const std::string& text);
