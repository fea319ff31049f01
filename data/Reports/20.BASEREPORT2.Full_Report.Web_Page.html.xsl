<?xml version="1.0" encoding="UTF-8"?>
<!-- The full report as a web page: headline numbers, the summary as a table and a chart,
     then every object by kind with its status and what differs. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="Lib.Common.xsl"/>
  <xsl:output method="html" encoding="UTF-8" indent="yes" doctype-system="about:legacy-compat"/>

  <xsl:template match="/kestrovareport">
    <html lang="en">
      <head>
        <meta name="viewport" content="width=device-width, initial-scale=1"/>
        <title><xsl:value-of select="title"/></title>
        <xsl:call-template name="kv-css"/>
      </head>
      <body>
        <div class="page">
          <xsl:call-template name="kv-header">
            <xsl:with-param name="heading" select="'Full comparison report'"/>
          </xsl:call-template>
          <xsl:call-template name="kv-cards"/>

          <h2>Summary</h2>
          <xsl:call-template name="kv-summary-table"/>
          <xsl:call-template name="kv-summary-chart"/>

          <h2>Objects</h2>
          <xsl:for-each select="summary/object">
            <xsl:variable name="kind" select="@type"/>
            <xsl:variable name="items" select="/kestrovareport/detail/item[concat(@type, 's') = $kind]"/>
            <h3>
              <xsl:call-template name="kv-kind-label"><xsl:with-param name="kind" select="$kind"/></xsl:call-template>
              <span class="count"><xsl:value-of select="concat(' (', count($items), ')')"/></span>
            </h3>
            <xsl:choose>
              <xsl:when test="$items">
                <table class="grid detail">
                  <thead><tr><th style="width:34%">Name</th><th style="width:18%">Status</th><th>What differs</th></tr></thead>
                  <tbody>
                    <xsl:for-each select="$items">
                      <tr>
                        <td class="name"><xsl:value-of select="@name"/></td>
                        <td>
                          <xsl:call-template name="kv-status-pill"/>
                          <xsl:if test="@unicode_status and @unicode_status != 'none'">
                            <span class="unicode">
                              <xsl:choose>
                                <xsl:when test="@unicode_status = 'both'">Unicode text on both sides</xsl:when>
                                <xsl:otherwise><xsl:value-of select="concat('Unicode text in the ', @unicode_status)"/></xsl:otherwise>
                              </xsl:choose>
                            </span>
                          </xsl:if>
                        </td>
                        <td class="notes">
                          <xsl:call-template name="kv-decode"><xsl:with-param name="text" select="@result_text"/></xsl:call-template>
                        </td>
                      </tr>
                    </xsl:for-each>
                  </tbody>
                </table>
              </xsl:when>
              <xsl:otherwise><p class="none">No objects of this kind.</p></xsl:otherwise>
            </xsl:choose>
          </xsl:for-each>
          <xsl:call-template name="kv-footer"/>
        </div>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
