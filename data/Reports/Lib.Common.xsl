<?xml version="1.0" encoding="UTF-8"?>
<!--
  Shared parts of the report templates: the names of object kinds and statuses, the page's
  style sheet, the page header, the summary table and the bar chart of the summary, and the
  decoding of result texts (the data file writes a line break as \r\n and a backslash as \\).
  Templates include this file; it is not a template of its own.
-->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <!-- The order in which statuses are shown: what needs attention first. -->
  <xsl:variable name="kv-status-order" select="'notequal sourceonly targetonly equivalent equal'"/>

  <!-- Objects that differ only in an extended property: the data file lists them with the
       status "?" and leaves them out of its counts. The reports count them as different,
       each under its kind (an item's type is its kind's summary word without the "s"). -->
  <xsl:key name="kv-properties-differ" match="/kestrovareport/detail/item[@compare_status='?']"
           use="concat(@type, 's')"/>
  <xsl:variable name="kv-all-properties-differ"
                select="count(/kestrovareport/detail/item[@compare_status='?'])"/>

  <xsl:template name="kv-kind-label">
    <xsl:param name="kind"/>
    <xsl:choose>
      <xsl:when test="$kind = 'storedprocs'">Stored procedures</xsl:when>
      <xsl:when test="$kind = 'functions'">Functions</xsl:when>
      <xsl:when test="$kind = 'tables'">Tables</xsl:when>
      <xsl:when test="$kind = 'views'">Views</xsl:when>
      <xsl:when test="$kind = 'triggers'">Triggers</xsl:when>
      <xsl:when test="$kind = 'defaults'">Defaults</xsl:when>
      <xsl:when test="$kind = 'rules'">Rules</xsl:when>
      <xsl:when test="$kind = 'udts'">UDTs</xsl:when>
      <xsl:otherwise><xsl:value-of select="$kind"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="kv-status-label">
    <xsl:param name="status"/>
    <xsl:choose>
      <xsl:when test="$status = 'notequal'">Different</xsl:when>
      <xsl:when test="$status = 'equal'">Equal</xsl:when>
      <xsl:when test="$status = 'equivalent'">Equivalent</xsl:when>
      <xsl:when test="$status = 'sourceonly'">Only in source</xsl:when>
      <xsl:when test="$status = 'targetonly'">Only in target</xsl:when>
      <xsl:otherwise>Extended properties differ</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The number of different objects of one kind (the context is its summary object): those
       the data file counts as not equal and those whose extended properties alone differ. -->
  <xsl:template name="kv-different-count">
    <xsl:value-of select="number(status[@type='notequal']/@count) + count(key('kv-properties-differ', @type))"/>
  </xsl:template>
  <!-- Every object of one kind (the context is its summary object). -->
  <xsl:template name="kv-total-count">
    <xsl:value-of select="sum(status/@count) + count(key('kv-properties-differ', @type))"/>
  </xsl:template>

  <xsl:template name="kv-status-colour">
    <xsl:param name="status"/>
    <xsl:choose>
      <xsl:when test="$status = 'notequal'">#e09b2d</xsl:when>
      <xsl:when test="$status = 'equal'">#3f8f5f</xsl:when>
      <xsl:when test="$status = 'equivalent'">#93c7a4</xsl:when>
      <xsl:when test="$status = 'sourceonly'">#3d76c4</xsl:when>
      <xsl:when test="$status = 'targetonly'">#c4504a</xsl:when>
      <xsl:otherwise>#9aa5b1</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A result text as the comparison wrote it. -->
  <xsl:template name="kv-decode">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="contains($text, '\')">
        <xsl:value-of select="substring-before($text, '\')"/>
        <xsl:variable name="after" select="substring-after($text, '\')"/>
        <xsl:variable name="c" select="substring($after, 1, 1)"/>
        <xsl:choose>
          <xsl:when test="$c = 'n'"><xsl:text>&#10;</xsl:text></xsl:when>
          <xsl:when test="$c = 'r'"/>
          <xsl:otherwise><xsl:value-of select="$c"/></xsl:otherwise>
        </xsl:choose>
        <xsl:call-template name="kv-decode">
          <xsl:with-param name="text" select="substring($after, 2)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="kv-css">
    <style type="text/css">
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; background: #f3f5f8; color: #1f2933;
       font: 14px/1.45 "DejaVu Sans", "Segoe UI", "Helvetica Neue", Arial, sans-serif; }
.page { max-width: 1040px; margin: 0 auto; padding: 32px 40px 48px; background: #fff; min-height: 100vh; }
header.report { border-bottom: 3px solid #243b53; padding-bottom: 18px; margin-bottom: 24px; }
.brand { font-size: 12px; letter-spacing: .12em; text-transform: uppercase; color: #627d98; font-weight: bold; }
h1 { margin: 4px 0 6px; font-size: 26px; color: #102a43; }
h2 { margin: 32px 0 12px; font-size: 19px; color: #102a43; border-bottom: 1px solid #d9e2ec; padding-bottom: 6px; }
h3 { margin: 24px 0 8px; font-size: 15px; color: #243b53; }
h3 .count { color: #829ab1; font-weight: normal; }
.date { color: #486581; margin: 0 0 12px; }
table { border-collapse: collapse; width: 100%; }
table.files { width: auto; }
table.files th { text-align: left; color: #627d98; font-weight: normal; padding: 2px 16px 2px 0; vertical-align: top; }
table.files td { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 13px; word-break: break-all; }
.cards { display: flex; gap: 12px; flex-wrap: wrap; margin: 0 0 8px; }
.card { flex: 1 1 0; min-width: 130px; border: 1px solid #d9e2ec; border-radius: 6px; padding: 10px 14px;
        border-top: 4px solid #9fb3c8; }
.card .n { font-size: 26px; font-weight: bold; color: #102a43; }
.card .l { font-size: 12px; color: #627d98; }
table.grid th, table.grid td { padding: 6px 10px; border-bottom: 1px solid #e4e9f0; text-align: left; vertical-align: top; }
table.grid thead th { background: #243b53; color: #fff; font-weight: bold; font-size: 12.5px; border-bottom: 0; }
table.grid tbody tr:nth-child(even) td { background: #f7f9fb; }
table.grid td.num, table.grid th.num { text-align: right; font-variant-numeric: tabular-nums; width: 1%; white-space: nowrap; padding-left: 18px; }
table.grid tr.zero td { color: #9aa5b1; }
table.grid tfoot td { font-weight: bold; border-top: 2px solid #243b53; border-bottom: 0; }
table.grid td.name { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 13px; word-break: break-all; }
table.grid td.notes { white-space: pre-line; color: #334e68; }
.swatch { display: inline-block; width: 10px; height: 10px; border-radius: 2px; margin-right: 6px; vertical-align: 0; }
.pill { display: inline-block; padding: 1px 9px; border-radius: 10px; font-size: 12px; white-space: nowrap;
        border: 1px solid transparent; }
.s-notequal { background: #fdf0d9; color: #8a5300; border-color: #f0c77c; }
.s-equal { background: #e3f2e8; color: #22603b; border-color: #a9d4b6; }
.s-equivalent { background: #eef7f0; color: #3a6b4b; border-color: #c5e2cd; }
.s-sourceonly { background: #e4edf9; color: #1f4f8f; border-color: #a9c3e8; }
.s-targetonly { background: #f9e4e3; color: #8e2b26; border-color: #e6aaa7; }
.s-other { background: #eef1f4; color: #52606d; border-color: #cbd2d9; }
.unicode { font-size: 11.5px; color: #7b8794; margin-left: 6px; }
.chart { margin: 20px 0 4px; padding: 14px 16px 8px; border: 1px solid #e4e9f0; border-radius: 6px; }
.chart .caption { font-size: 12.5px; color: #486581; font-weight: bold; margin: 0 0 8px; }
.chart svg { max-width: 100%; height: auto; }
.none { color: #829ab1; font-style: italic; }
footer { margin-top: 40px; padding-top: 10px; border-top: 1px solid #d9e2ec; color: #829ab1; font-size: 12px; }
@page { margin: 14mm 12mm; }
@media print {
  body { background: #fff; font-size: 10pt; }
  .page { max-width: none; padding: 0; min-height: 0; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  h2, h3 { break-after: avoid; page-break-after: avoid; }
  tr, .card, .chart { break-inside: avoid; page-break-inside: avoid; }
  thead { display: table-header-group; }
}
    </style>
  </xsl:template>

  <xsl:template name="kv-header">
    <xsl:param name="heading"/>
    <header class="report">
      <div class="brand">Kestrova schema comparison</div>
      <h1><xsl:value-of select="$heading"/></h1>
      <p class="date"><xsl:value-of select="/kestrovareport/reportdate/@text"/></p>
      <table class="files">
        <tr><th>Source</th><td><xsl:value-of select="/kestrovareport/files/file[@type='source']/@name"/></td></tr>
        <tr><th>Target</th><td><xsl:value-of select="/kestrovareport/files/file[@type='target']/@name"/></td></tr>
      </table>
    </header>
  </xsl:template>

  <!-- The headline numbers over all object kinds. -->
  <xsl:template name="kv-cards">
    <xsl:variable name="s" select="/kestrovareport/summary/object/status"/>
    <xsl:variable name="other" select="$kv-all-properties-differ"/>
    <div class="cards">
      <div class="card"><div class="n"><xsl:value-of select="sum($s/@count) + $other"/></div><div class="l">Objects compared</div></div>
      <div class="card" style="border-top-color:#e09b2d"><div class="n"><xsl:value-of select="sum($s[@type='notequal']/@count) + $other"/></div><div class="l">Different</div></div>
      <div class="card" style="border-top-color:#3d76c4"><div class="n"><xsl:value-of select="sum($s[@type='sourceonly']/@count)"/></div><div class="l">Only in source</div></div>
      <div class="card" style="border-top-color:#c4504a"><div class="n"><xsl:value-of select="sum($s[@type='targetonly']/@count)"/></div><div class="l">Only in target</div></div>
      <div class="card" style="border-top-color:#3f8f5f"><div class="n"><xsl:value-of select="sum($s[@type='equal' or @type='equivalent']/@count)"/></div><div class="l">Equal or equivalent</div></div>
    </div>
  </xsl:template>

  <xsl:template name="kv-status-headings">
    <xsl:param name="order" select="$kv-status-order"/>
    <xsl:if test="string-length($order) &gt; 0">
      <xsl:variable name="status">
        <xsl:choose>
          <xsl:when test="contains($order, ' ')"><xsl:value-of select="substring-before($order, ' ')"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$order"/></xsl:otherwise>
        </xsl:choose>
      </xsl:variable>
      <th class="num">
        <span class="swatch">
          <xsl:attribute name="style">background:<xsl:call-template name="kv-status-colour"><xsl:with-param name="status" select="$status"/></xsl:call-template></xsl:attribute>
        </span>
        <xsl:call-template name="kv-status-label"><xsl:with-param name="status" select="$status"/></xsl:call-template>
      </th>
      <xsl:call-template name="kv-status-headings">
        <xsl:with-param name="order" select="substring-after($order, ' ')"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <xsl:template name="kv-summary-table">
    <xsl:variable name="s" select="/kestrovareport/summary/object/status"/>
    <table class="grid summary">
      <thead>
        <tr><th>Object kind</th><xsl:call-template name="kv-status-headings"/><th class="num">Total</th></tr>
      </thead>
      <tbody>
        <xsl:for-each select="/kestrovareport/summary/object">
          <tr>
            <xsl:variable name="total"><xsl:call-template name="kv-total-count"/></xsl:variable>
            <xsl:if test="$total = 0"><xsl:attribute name="class">zero</xsl:attribute></xsl:if>
            <td><xsl:call-template name="kv-kind-label"><xsl:with-param name="kind" select="@type"/></xsl:call-template></td>
            <td class="num"><xsl:call-template name="kv-different-count"/></td>
            <td class="num"><xsl:value-of select="status[@type='sourceonly']/@count"/></td>
            <td class="num"><xsl:value-of select="status[@type='targetonly']/@count"/></td>
            <td class="num"><xsl:value-of select="status[@type='equivalent']/@count"/></td>
            <td class="num"><xsl:value-of select="status[@type='equal']/@count"/></td>
            <td class="num"><xsl:value-of select="$total"/></td>
          </tr>
        </xsl:for-each>
      </tbody>
      <tfoot>
        <tr>
          <td>All kinds</td>
          <td class="num"><xsl:value-of select="sum($s[@type='notequal']/@count) + $kv-all-properties-differ"/></td>
          <td class="num"><xsl:value-of select="sum($s[@type='sourceonly']/@count)"/></td>
          <td class="num"><xsl:value-of select="sum($s[@type='targetonly']/@count)"/></td>
          <td class="num"><xsl:value-of select="sum($s[@type='equivalent']/@count)"/></td>
          <td class="num"><xsl:value-of select="sum($s[@type='equal']/@count)"/></td>
          <td class="num"><xsl:value-of select="sum($s/@count) + $kv-all-properties-differ"/></td>
        </tr>
      </tfoot>
    </table>
  </xsl:template>

  <!-- The summary as one stacked bar per object kind, drawn to one scale. -->
  <xsl:variable name="kv-label-width" select="170"/>
  <xsl:variable name="kv-bar-width" select="560"/>
  <xsl:variable name="kv-row-height" select="32"/>

  <xsl:template name="kv-summary-chart">
    <xsl:variable name="objects" select="/kestrovareport/summary/object"/>
    <xsl:variable name="max">
      <xsl:for-each select="$objects">
        <xsl:sort select="sum(status/@count) + count(key('kv-properties-differ', @type))" data-type="number"
                  order="descending"/>
        <xsl:if test="position() = 1">
          <xsl:value-of select="sum(status/@count) + count(key('kv-properties-differ', @type))"/>
        </xsl:if>
      </xsl:for-each>
    </xsl:variable>
    <!-- The axis runs to a whole number of steps of 1, 2 or 5 times a power of ten, at most
         eight of them, so that every grid line falls on a whole count. -->
    <xsl:variable name="step">
      <xsl:call-template name="kv-axis-step"><xsl:with-param name="max" select="$max"/></xsl:call-template>
    </xsl:variable>
    <xsl:variable name="axis" select="$step * ceiling($max div $step)"/>
    <xsl:variable name="scale">
      <xsl:choose>
        <xsl:when test="$axis &gt; 0"><xsl:value-of select="$kv-bar-width div $axis"/></xsl:when>
        <xsl:otherwise>0</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="height" select="count($objects) * $kv-row-height + 56"/>
    <div class="chart">
      <p class="caption">Objects by kind and status</p>
      <svg xmlns="http://www.w3.org/2000/svg" width="{$kv-label-width + $kv-bar-width + 60}" height="{$height}" role="img"
               viewBox="0 0 {$kv-label-width + $kv-bar-width + 60} {$height}"
               font-family="DejaVu Sans, Segoe UI, Arial, sans-serif" font-size="13">
        <title>Objects by kind and status</title>
        <!-- grid: quarters of the longest bar -->
        <xsl:if test="$max &gt; 0">
          <xsl:call-template name="kv-chart-grid">
            <xsl:with-param name="step" select="$step"/>
            <xsl:with-param name="steps" select="$axis div $step"/>
            <xsl:with-param name="height" select="count($objects) * $kv-row-height"/>
          </xsl:call-template>
        </xsl:if>
        <xsl:for-each select="$objects">
          <xsl:variable name="y" select="(position() - 1) * $kv-row-height"/>
          <xsl:variable name="ne" select="number(status[@type='notequal']/@count) + count(key('kv-properties-differ', @type))"/>
          <xsl:variable name="so" select="number(status[@type='sourceonly']/@count)"/>
          <xsl:variable name="to" select="number(status[@type='targetonly']/@count)"/>
          <xsl:variable name="ev" select="number(status[@type='equivalent']/@count)"/>
          <xsl:variable name="eq" select="number(status[@type='equal']/@count)"/>
          <text x="{$kv-label-width - 12}" y="{$y + 20}" text-anchor="end" fill="#243b53">
            <xsl:call-template name="kv-kind-label"><xsl:with-param name="kind" select="@type"/></xsl:call-template>
          </text>
          <rect x="{$kv-label-width}" y="{$y + 6}" width="{$kv-bar-width}" height="20" fill="#f3f5f8"/>
          <xsl:call-template name="kv-chart-segment">
            <xsl:with-param name="y" select="$y"/><xsl:with-param name="x" select="0"/>
            <xsl:with-param name="n" select="$ne"/><xsl:with-param name="scale" select="$scale"/>
            <xsl:with-param name="status" select="'notequal'"/>
          </xsl:call-template>
          <xsl:call-template name="kv-chart-segment">
            <xsl:with-param name="y" select="$y"/><xsl:with-param name="x" select="$ne * $scale"/>
            <xsl:with-param name="n" select="$so"/><xsl:with-param name="scale" select="$scale"/>
            <xsl:with-param name="status" select="'sourceonly'"/>
          </xsl:call-template>
          <xsl:call-template name="kv-chart-segment">
            <xsl:with-param name="y" select="$y"/><xsl:with-param name="x" select="($ne + $so) * $scale"/>
            <xsl:with-param name="n" select="$to"/><xsl:with-param name="scale" select="$scale"/>
            <xsl:with-param name="status" select="'targetonly'"/>
          </xsl:call-template>
          <xsl:call-template name="kv-chart-segment">
            <xsl:with-param name="y" select="$y"/><xsl:with-param name="x" select="($ne + $so + $to) * $scale"/>
            <xsl:with-param name="n" select="$ev"/><xsl:with-param name="scale" select="$scale"/>
            <xsl:with-param name="status" select="'equivalent'"/>
          </xsl:call-template>
          <xsl:call-template name="kv-chart-segment">
            <xsl:with-param name="y" select="$y"/><xsl:with-param name="x" select="($ne + $so + $to + $ev) * $scale"/>
            <xsl:with-param name="n" select="$eq"/><xsl:with-param name="scale" select="$scale"/>
            <xsl:with-param name="status" select="'equal'"/>
          </xsl:call-template>
          <text x="{$kv-label-width + ($ne + $so + $to + $ev + $eq) * $scale + 8}" y="{$y + 20}" fill="#486581"
                    font-weight="bold">
            <xsl:value-of select="$ne + $so + $to + $ev + $eq"/>
          </text>
        </xsl:for-each>
        <xsl:call-template name="kv-chart-legend">
          <xsl:with-param name="y" select="count($objects) * $kv-row-height + 24"/>
        </xsl:call-template>
      </svg>
    </div>
  </xsl:template>

  <xsl:template name="kv-axis-step">
    <xsl:param name="max"/>
    <xsl:param name="step" select="1"/>
    <xsl:choose>
      <xsl:when test="$max div $step &lt;= 8"><xsl:value-of select="$step"/></xsl:when>
      <xsl:when test="$max div ($step * 2) &lt;= 8"><xsl:value-of select="$step * 2"/></xsl:when>
      <xsl:when test="$max div ($step * 5) &lt;= 8"><xsl:value-of select="$step * 5"/></xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="kv-axis-step">
          <xsl:with-param name="max" select="$max"/>
          <xsl:with-param name="step" select="$step * 10"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="kv-chart-grid" xmlns="http://www.w3.org/2000/svg">
    <xsl:param name="step"/>
    <xsl:param name="steps"/>
    <xsl:param name="height"/>
    <xsl:param name="i" select="1"/>
    <xsl:if test="$i &lt;= $steps">
      <xsl:variable name="x" select="format-number($kv-label-width + $kv-bar-width * $i div $steps, '0.##')"/>
      <line x1="{$x}" y1="2" x2="{$x}" y2="{$height + 2}" stroke="#d9e2ec" stroke-dasharray="3 3"/>
      <text x="{$x}" y="{$height + 16}" text-anchor="middle" fill="#829ab1" font-size="11">
        <xsl:value-of select="$step * $i"/>
      </text>
      <xsl:call-template name="kv-chart-grid">
        <xsl:with-param name="step" select="$step"/>
        <xsl:with-param name="steps" select="$steps"/>
        <xsl:with-param name="height" select="$height"/>
        <xsl:with-param name="i" select="$i + 1"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <xsl:template name="kv-chart-segment" xmlns="http://www.w3.org/2000/svg">
    <xsl:param name="x"/>
    <xsl:param name="y"/>
    <xsl:param name="n"/>
    <xsl:param name="scale"/>
    <xsl:param name="status"/>
    <xsl:if test="$n &gt; 0">
      <xsl:variable name="label">
        <xsl:call-template name="kv-status-label"><xsl:with-param name="status" select="$status"/></xsl:call-template>
      </xsl:variable>
      <rect x="{format-number($kv-label-width + $x, '0.##')}" y="{$y + 6}"
                width="{format-number($n * $scale, '0.##')}" height="20">
        <xsl:attribute name="fill">
          <xsl:call-template name="kv-status-colour"><xsl:with-param name="status" select="$status"/></xsl:call-template>
        </xsl:attribute>
        <title><xsl:value-of select="concat($label, ': ', $n)"/></title>
      </rect>
      <xsl:if test="$n * $scale &gt;= 22">
        <text x="{format-number($kv-label-width + $x + $n * $scale div 2, '0.##')}" y="{$y + 20}"
                  text-anchor="middle" fill="#ffffff" font-size="12" font-weight="bold">
          <xsl:value-of select="$n"/>
        </text>
      </xsl:if>
    </xsl:if>
  </xsl:template>

  <xsl:template name="kv-chart-legend" xmlns="http://www.w3.org/2000/svg">
    <xsl:param name="y"/>
    <xsl:param name="order" select="$kv-status-order"/>
    <xsl:param name="x" select="$kv-label-width"/>
    <xsl:if test="string-length($order) &gt; 0">
      <xsl:variable name="status">
        <xsl:choose>
          <xsl:when test="contains($order, ' ')"><xsl:value-of select="substring-before($order, ' ')"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$order"/></xsl:otherwise>
        </xsl:choose>
      </xsl:variable>
      <xsl:variable name="label">
        <xsl:call-template name="kv-status-label"><xsl:with-param name="status" select="$status"/></xsl:call-template>
      </xsl:variable>
      <rect x="{$x}" y="{$y}" width="12" height="12" rx="2">
        <xsl:attribute name="fill">
          <xsl:call-template name="kv-status-colour"><xsl:with-param name="status" select="$status"/></xsl:call-template>
        </xsl:attribute>
      </rect>
      <text x="{$x + 18}" y="{$y + 11}" fill="#334e68" font-size="12"><xsl:value-of select="$label"/></text>
      <xsl:call-template name="kv-chart-legend">
        <xsl:with-param name="y" select="$y"/>
        <xsl:with-param name="order" select="substring-after($order, ' ')"/>
        <xsl:with-param name="x" select="$x + 30 + string-length($label) * 7.2"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <xsl:template name="kv-status-pill">
    <xsl:param name="status" select="@compare_status"/>
    <span>
      <xsl:attribute name="class">
        <xsl:text>pill </xsl:text>
        <xsl:choose>
          <xsl:when test="$status = 'notequal' or $status = 'equal' or $status = 'equivalent' or $status = 'sourceonly' or $status = 'targetonly'">
            <xsl:value-of select="concat('s-', $status)"/>
          </xsl:when>
          <xsl:otherwise>s-other</xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:call-template name="kv-status-label"><xsl:with-param name="status" select="$status"/></xsl:call-template>
    </span>
  </xsl:template>

  <xsl:template name="kv-footer">
    <footer>
      Written by Kestrova on <xsl:value-of select="/kestrovareport/reportdate/@text"/>.
      Counts cover stored procedures, functions, tables, views, triggers, defaults, rules and UDTs.
    </footer>
  </xsl:template>

</xsl:stylesheet>
