#pragma once

#include <quvfcgi/fcgi_request_reader.h>

/// The parameters, one a line, with the credentials masked.
std::string receive_trace(const FcgiParameters& parameters);

/// The header block of a record as text and what follows it in hexadecimal.
std::string send_trace(std::string_view content);
