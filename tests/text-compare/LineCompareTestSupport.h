// Helpers for the text comparison tests: texts from lines, the rows in a compact form, and
// the check that every line of each side shows once, in order, with its own text.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVLineCompare.h"

namespace qv::test {

inline WideString JoinLines(const std::vector<std::string>& p_asLines) {
    std::string s;
    for (std::size_t i = 0; i < p_asLines.size(); ++i) {
        if (i) s += "\n";
        s += p_asLines[i];
    }
    return Utf8ToWide(s);
}

inline const char* StatusName(TQVCompareLineStatus p_kStatus) {
    switch (p_kStatus) {
        case clsNone: return "None";
        case clsNotEqual: return "NotEqual";
        case clsEqual: return "Equal";
        case clsOnlyInSource: return "OnlyInSource";
        case clsOnlyInTarget: return "OnlyInTarget";
        case clsMovedOnlyTarget: return "MovedOnlyTarget";
        case clsMovedOnlySource: return "MovedOnlySource";
        case clsMovedDownOnlyTarget: return "MovedDownOnlyTarget";
        case clsMovedDownOnlySource: return "MovedDownOnlySource";
        case clsOutOfRange: return "OutOfRange";
    }
    return "?";
}

// "tag s t" per row, line numbers as the file has them (from 0, -1 for none).
inline std::vector<std::string> Tags(const TQVLineResultList& p_oRows) {
    std::vector<std::string> a;
    for (int i = 0; i < p_oRows.Count(); ++i) {
        const TQVCompareLineResult& r = *p_oRows.Items(i);
        a.push_back(r.StatusText() + " " + std::to_string(r.SourceLine()) + " " + std::to_string(r.TargetLine()));
    }
    return a;
}

inline std::vector<TQVCompareLineStatus> Statuses(const TQVLineResultList& p_oRows) {
    std::vector<TQVCompareLineStatus> a;
    for (int i = 0; i < p_oRows.Count(); ++i) a.push_back(p_oRows.Items(i)->Status());
    return a;
}

inline bool ShowsSourceSide(TQVCompareLineStatus k) {
    return k != clsOnlyInTarget && k != clsMovedOnlyTarget && k != clsMovedDownOnlyTarget;
}
inline bool ShowsTargetSide(TQVCompareLineStatus k) {
    return k != clsOnlyInSource && k != clsMovedOnlySource && k != clsMovedDownOnlySource;
}

// Every line of each side in exactly one row showing that side, in file order and with its
// text; rows shown as equal hold equal texts (ignoring case, as the pairing compares them).
inline void ExpectEveryLineOnceInOrder(const TQVLineResultList& p_oRows, const std::vector<WideStringView>& p_awsSource,
                                       const std::vector<WideStringView>& p_awsTarget) {
    std::size_t iSource = 0, iTarget = 0;
    for (int i = 0; i < p_oRows.Count(); ++i) {
        const TQVCompareLineResult& r = *p_oRows.Items(i);
        SCOPED_TRACE("row " + std::to_string(i) + " " + StatusName(r.Status()) + " " + r.StatusText());
        if (ShowsSourceSide(r.Status())) {
            ASSERT_LT(iSource, p_awsSource.size());
            ASSERT_EQ(r.SourceLine(), static_cast<int>(iSource));
            ASSERT_TRUE(r.SourceText() == p_awsSource[iSource]);
            ++iSource;
        } else {
            ASSERT_TRUE(r.SourceText().empty());
        }
        if (ShowsTargetSide(r.Status())) {
            ASSERT_LT(iTarget, p_awsTarget.size());
            ASSERT_EQ(r.TargetLine(), static_cast<int>(iTarget));
            ASSERT_TRUE(r.TargetText() == p_awsTarget[iTarget]);
            ++iTarget;
        } else {
            ASSERT_TRUE(r.TargetText().empty());
        }
        if (r.Status() == clsEqual) {
            ASSERT_TRUE(SameText(r.SourceText(), r.TargetText()));
        }
    }
    // A last row whose texts are both empty is dropped from the display.
    auto shown = [](std::size_t p_iShown, const std::vector<WideStringView>& p_aws) {
        return p_iShown == p_aws.size() || (p_iShown + 1 == p_aws.size() && p_aws.back().empty());
    };
    EXPECT_TRUE(shown(iSource, p_awsSource)) << iSource << " of " << p_awsSource.size() << " source lines shown";
    EXPECT_TRUE(shown(iTarget, p_awsTarget)) << iTarget << " of " << p_awsTarget.size() << " target lines shown";
}

}  // namespace qv::test
