#pragma once

#include <quvfcgi/request_method_handler.h>

/// Answers GET with an XML list of links, and GET "?xsl" with the stylesheet that renders it.
class RestLinkListHandlerHelperBase : public RequestMethodHandler {
 public:
  /// The XML namespace of the list's elements.
  static constexpr char link_namespace[] = "urn:quorvintex:links";

  void HandleGET(HttpContext& context) override;

  /// Writes the list's elements; `prefix` goes before each relative link.
  virtual void write_collection(const std::string& prefix, std::ostream& stream) = 0;

  void get_xsl(HttpContext& context);
  void get_collection_xml(HttpContext& context);
};
