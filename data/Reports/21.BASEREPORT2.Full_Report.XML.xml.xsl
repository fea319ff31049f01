<?xml version="1.0" encoding="UTF-8"?>
<!-- The full report as XML for other tools: the counts per object kind and status, and every
     object with its status, operation, Unicode flag and the text of what differs. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="Lib.Common.xsl"/>
  <!-- The report file is written in UTF-16 (with its byte-order mark). -->
  <xsl:output method="xml" encoding="UTF-16" indent="yes"/>

  <xsl:template match="/kestrovareport">
    <comparisonReport date="{reportdate/@value}">
      <title><xsl:value-of select="title"/></title>
      <source><xsl:value-of select="files/file[@type='source']/@name"/></source>
      <target><xsl:value-of select="files/file[@type='target']/@name"/></target>
      <summary>
        <xsl:for-each select="summary/object">
          <kind name="{@type}" different="{status[@type='notequal']/@count}" equal="{status[@type='equal']/@count}"
                equivalent="{status[@type='equivalent']/@count}" sourceOnly="{status[@type='sourceonly']/@count}"
                targetOnly="{status[@type='targetonly']/@count}" total="{sum(status/@count)}">
            <xsl:attribute name="label">
              <xsl:call-template name="kv-kind-label"><xsl:with-param name="kind" select="@type"/></xsl:call-template>
            </xsl:attribute>
          </kind>
        </xsl:for-each>
      </summary>
      <objects>
        <xsl:for-each select="detail/item">
          <object kind="{@type}" name="{@name}" status="{@compare_status}" operation="{@op_type}">
            <xsl:if test="@unicode_status">
              <xsl:attribute name="unicode"><xsl:value-of select="@unicode_status"/></xsl:attribute>
            </xsl:if>
            <xsl:if test="@result_text">
              <difference>
                <xsl:call-template name="kv-decode"><xsl:with-param name="text" select="@result_text"/></xsl:call-template>
              </difference>
            </xsl:if>
          </object>
        </xsl:for-each>
      </objects>
    </comparisonReport>
  </xsl:template>
</xsl:stylesheet>
