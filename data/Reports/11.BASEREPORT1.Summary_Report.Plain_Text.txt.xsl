<?xml version="1.0" encoding="UTF-8"?>
<!-- The summary report as plain text: the counts as a table and the objects that are not
     equal, in columns that line up in a fixed-width font. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="Lib.Common.xsl"/>
  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:variable name="blanks" select="'                                                            '"/>
  <xsl:variable name="nl" select="'&#10;'"/>

  <!-- Text left-aligned in a column of the width (never cut). -->
  <xsl:template name="left">
    <xsl:param name="text"/>
    <xsl:param name="width"/>
    <xsl:value-of select="concat($text, substring($blanks, 1, $width - string-length($text)))"/>
  </xsl:template>
  <xsl:template name="right">
    <xsl:param name="text"/>
    <xsl:param name="width"/>
    <xsl:value-of select="concat(substring($blanks, 1, $width - string-length($text)), $text)"/>
  </xsl:template>

  <!-- One row of counts; p_other: the objects whose extended properties alone differ, which
       count as different. -->
  <xsl:template name="count-row">
    <xsl:param name="label"/>
    <xsl:param name="s"/>
    <xsl:param name="other"/>
    <xsl:call-template name="left"><xsl:with-param name="text" select="$label"/><xsl:with-param name="width" select="22"/></xsl:call-template>
    <xsl:call-template name="right"><xsl:with-param name="text" select="sum($s[@type='notequal']/@count) + $other"/><xsl:with-param name="width" select="10"/></xsl:call-template>
    <xsl:call-template name="right"><xsl:with-param name="text" select="sum($s[@type='sourceonly']/@count)"/><xsl:with-param name="width" select="16"/></xsl:call-template>
    <xsl:call-template name="right"><xsl:with-param name="text" select="sum($s[@type='targetonly']/@count)"/><xsl:with-param name="width" select="16"/></xsl:call-template>
    <xsl:call-template name="right"><xsl:with-param name="text" select="sum($s[@type='equivalent']/@count)"/><xsl:with-param name="width" select="12"/></xsl:call-template>
    <xsl:call-template name="right"><xsl:with-param name="text" select="sum($s[@type='equal']/@count)"/><xsl:with-param name="width" select="8"/></xsl:call-template>
    <xsl:call-template name="right"><xsl:with-param name="text" select="sum($s/@count) + $other"/><xsl:with-param name="width" select="8"/></xsl:call-template>
    <xsl:value-of select="$nl"/>
  </xsl:template>

  <xsl:template match="/kestrovareport">
    <xsl:variable name="rule" select="'--------------------------------------------------------------------------------------------'"/>
    <xsl:text>KESTROVA COMPARISON SUMMARY</xsl:text><xsl:value-of select="$nl"/>
    <xsl:value-of select="concat(reportdate/@text, $nl, $nl)"/>
    <xsl:value-of select="concat('Source: ', files/file[@type='source']/@name, $nl)"/>
    <xsl:value-of select="concat('Target: ', files/file[@type='target']/@name, $nl, $nl)"/>

    <xsl:call-template name="left"><xsl:with-param name="text" select="'Object kind'"/><xsl:with-param name="width" select="22"/></xsl:call-template>
    <xsl:text> Different  Only in source  Only in target  Equivalent   Equal   Total</xsl:text>
    <xsl:value-of select="concat($nl, $rule, $nl)"/>
    <xsl:for-each select="summary/object">
      <xsl:call-template name="count-row">
        <xsl:with-param name="label"><xsl:call-template name="kv-kind-label"><xsl:with-param name="kind" select="@type"/></xsl:call-template></xsl:with-param>
        <xsl:with-param name="s" select="status"/>
        <xsl:with-param name="other" select="count(key('kv-properties-differ', @type))"/>
      </xsl:call-template>
    </xsl:for-each>
    <xsl:value-of select="concat($rule, $nl)"/>
    <xsl:call-template name="count-row">
      <xsl:with-param name="label" select="'All kinds'"/>
      <xsl:with-param name="s" select="summary/object/status"/>
      <xsl:with-param name="other" select="$kv-all-properties-differ"/>
    </xsl:call-template>

    <xsl:value-of select="concat($nl, 'OBJECTS THAT ARE NOT EQUAL', $nl, $nl)"/>
    <xsl:variable name="open" select="detail/item[@compare_status != 'equal' and @compare_status != 'equivalent']"/>
    <xsl:if test="not($open)"><xsl:value-of select="concat('(none)', $nl)"/></xsl:if>
    <xsl:for-each select="summary/object">
      <xsl:variable name="kind" select="@type"/>
      <xsl:variable name="items" select="$open[concat(@type, 's') = $kind]"/>
      <xsl:if test="$items">
        <xsl:call-template name="kv-kind-label"><xsl:with-param name="kind" select="$kind"/></xsl:call-template>
        <xsl:value-of select="$nl"/>
        <xsl:for-each select="$items">
          <xsl:text>  </xsl:text>
          <xsl:call-template name="left">
            <xsl:with-param name="text"><xsl:call-template name="kv-status-label"><xsl:with-param name="status" select="@compare_status"/></xsl:call-template></xsl:with-param>
            <!-- Wide enough for the longest status, "Extended properties differ", and two blanks. -->
            <xsl:with-param name="width" select="28"/>
          </xsl:call-template>
          <xsl:value-of select="concat(@name, $nl)"/>
        </xsl:for-each>
        <xsl:value-of select="$nl"/>
      </xsl:if>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
