#include <quvfcgi/http_date.h>

#include <boost/date_time/posix_time/conversion.hpp>
#include <iomanip>
#include <sstream>

namespace {

constexpr char date_format[] = "%a, %d %b %Y %H:%M:%S GMT";

}  // namespace

std::string Format_HTTP_Date(const boost::posix_time::ptime& time) {
  const auto fields = to_tm(time);
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream << std::put_time(&fields, date_format);
  return stream.str();
}

std::string Format_HTTP_Date(std::time_t time) {
  return Format_HTTP_Date(boost::posix_time::from_time_t(time));
}

std::string Format_HTTP_Date() { return Format_HTTP_Date(std::time(nullptr)); }

std::optional<boost::posix_time::ptime> Parse_HTTP_Date(const std::string& text) {
  std::tm fields{};
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  if (!text.ends_with("GMT") || !(stream >> std::get_time(&fields, date_format))) return {};
  try {
    return boost::posix_time::ptime_from_tm(fields);
  } catch (const std::out_of_range&) {
    return {};
  }
}
