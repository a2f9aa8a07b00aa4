#include <quvfcgi/link_list_handler.h>

#include <sstream>

namespace {

constexpr char stylesheet[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:k="%s">
  <xsl:template match="/">
    <html>
      <head><title>Links</title></head>
      <body><xsl:apply-templates select="k:ItemLinks/k:Item | k:Item"/></body>
    </html>
  </xsl:template>
  <xsl:template name="title">
    <xsl:choose>
      <xsl:when test="k:Name"><xsl:value-of select="k:Name"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="k:Number"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:template match="k:ItemLinks/k:Item">
    <h2>
      <a href="{k:Links/k:link[k:rel='self']/k:href}?format=json">
        <xsl:call-template name="title"/>
      </a>
    </h2>
    <xsl:apply-templates select="k:Links"/>
  </xsl:template>
  <xsl:template match="k:Item">
    <h2><xsl:call-template name="title"/></h2>
    <xsl:apply-templates select="k:Links"/>
  </xsl:template>
  <xsl:template match="k:Links">
    <ul>
      <xsl:for-each select="k:link[k:rel!='self']">
        <li><a href="{k:href}?format=json"><xsl:value-of select="k:rel"/></a></li>
      </xsl:for-each>
    </ul>
  </xsl:template>
</xsl:stylesheet>
)xml";

}  // namespace

void RestLinkListHandlerHelperBase::HandleGET(HttpContext& context) {
  context.getQueryOption("xsl") ? get_xsl(context) : get_collection_xml(context);
}

void RestLinkListHandlerHelperBase::get_xsl(HttpContext& context) {
  context.sendContentType("text/xsl").sendStatus(200).PrintF(stylesheet, link_namespace);
}

void RestLinkListHandlerHelperBase::get_collection_xml(HttpContext& context) {
  std::stringstream document;
  document << R"(<?xml-stylesheet type="text/xsl" href="?xsl"?>)" << '\n';
  write_collection(context.RelativePathFixup(), document);
  context.sendContentType("application/xml").sendStatus(200).streamResponse(document);
}
