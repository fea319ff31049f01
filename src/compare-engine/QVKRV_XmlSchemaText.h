// XML schema collection texts compared as XML: the server keeps a collection as parsed
// schema components, so two texts that differ only in their layout (blanks at the ends of
// lines, line breaks and spacing inside tags, the order of attributes, the quotes around
// values) are the same collection. Parsing is done by libxml2 with the network and every
// external entity refused; texts that are not well-formed XML are left to the caller's text
// comparison.
#pragma once
#include <optional>

#include "QVText.h"

namespace qv {

// The canonical form of a collection text: its schema documents one after the other (a
// collection may hold several), each element as its qualified name with its attributes and
// namespace declarations sorted by name, text content and attribute values with their
// whitespace runs folded into one blank (except the data values of value, default and fixed
// attributes) and whitespace-only text left out; comments are dropped. Names and values keep
// their letter case. Nothing when the text is not well-formed XML or carries a document
// type declaration.
std::optional<WideString> XmlSchemaCanonicalText(const WideString& p_wsXmlText);

// True when both texts are XML and their canonical forms are equal; false when either is not
// XML or they differ.
bool XmlSchemaTextsEquivalent(const WideString& p_wsXmlText1, const WideString& p_wsXmlText2);

}  // namespace qv
