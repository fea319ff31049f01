<?xml version="1.0" encoding="UTF-8"?>
<!-- The summary report as a web page: headline numbers, the summary as a table and a chart,
     and the objects that are not equal. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="Lib.Common.xsl"/>
  <xsl:output method="html" encoding="UTF-8" indent="yes" doctype-system="about:legacy-compat"/>

  <xsl:template match="/kestrovareport">
    <xsl:variable name="open" select="detail/item[@compare_status != 'equal' and @compare_status != 'equivalent']"/>
    <html lang="en">
      <head>
        <meta name="viewport" content="width=device-width, initial-scale=1"/>
        <title>Kestrova Summary Report</title>
        <xsl:call-template name="kv-css"/>
      </head>
      <body>
        <div class="page">
          <xsl:call-template name="kv-header">
            <xsl:with-param name="heading" select="'Comparison summary'"/>
          </xsl:call-template>
          <xsl:call-template name="kv-cards"/>

          <h2>Summary</h2>
          <xsl:call-template name="kv-summary-table"/>
          <xsl:call-template name="kv-summary-chart"/>

          <h2>Objects that are not equal</h2>
          <xsl:choose>
            <xsl:when test="$open">
              <table class="grid detail">
                <thead><tr><th style="width:24%">Object kind</th><th>Name</th><th style="width:22%">Status</th></tr></thead>
                <tbody>
                  <xsl:for-each select="summary/object">
                    <xsl:variable name="kind" select="@type"/>
                    <xsl:for-each select="$open[concat(@type, 's') = $kind]">
                      <tr>
                        <td><xsl:call-template name="kv-kind-label"><xsl:with-param name="kind" select="$kind"/></xsl:call-template></td>
                        <td class="name"><xsl:value-of select="@name"/></td>
                        <td><xsl:call-template name="kv-status-pill"/></td>
                      </tr>
                    </xsl:for-each>
                  </xsl:for-each>
                </tbody>
              </table>
            </xsl:when>
            <xsl:otherwise><p class="none">Every object compared is equal or equivalent.</p></xsl:otherwise>
          </xsl:choose>
          <xsl:call-template name="kv-footer"/>
        </div>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
