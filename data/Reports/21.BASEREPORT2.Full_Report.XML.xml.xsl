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
          <kind name="{@type}" equal="{status[@type='equal']/@count}"
                equivalent="{status[@type='equivalent']/@count}" sourceOnly="{status[@type='sourceonly']/@count}"
                targetOnly="{status[@type='targetonly']/@count}">
            <!-- An object whose extended properties alone differ counts as different. -->
            <xsl:attribute name="different"><xsl:call-template name="kv-different-count"/></xsl:attribute>
            <xsl:attribute name="total"><xsl:call-template name="kv-total-count"/></xsl:attribute>
            <xsl:attribute name="label">
              <xsl:call-template name="kv-kind-label"><xsl:with-param name="kind" select="@type"/></xsl:call-template>
            </xsl:attribute>
          </kind>
        </xsl:for-each>
      </summary>
      <objects>
        <xsl:for-each select="detail/item">
          <object kind="{@type}" name="{@name}" operation="{@op_type}">
            <xsl:attribute name="status">
              <xsl:choose>
                <xsl:when test="@compare_status = '?'">extendedpropertiesdiffer</xsl:when>
                <xsl:otherwise><xsl:value-of select="@compare_status"/></xsl:otherwise>
              </xsl:choose>
            </xsl:attribute>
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
