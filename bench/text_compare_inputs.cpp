// Writes the inputs of text_compare_bench into a folder, from the public sample scripts and
// a fixed seed, so every run measures the same pairs:
//   nwnd_a.sql / nwnd_b.sql     instnwnd.sql against a copy with 1% of its lines edited
//   big_a.sql / big_b.sql       190,000 lines built from the samples against a copy with 1% of
//                               its lines edited and one 5,000-line block moved 100,000 lines
//                               down (the edits lie outside the block)
//   apart_a.txt / apart_b.txt   two 50,000-line files with no line in common
//   text_compare_inputs CORPUS_DIR OUT_DIR
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines ReadLines(const std::string& p_sFile) {
    std::ifstream oIn(p_sFile, std::ios::binary);
    Lines a;
    std::string s;
    while (std::getline(oIn, s)) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        a.push_back(s);
    }
    return a;
}

void WriteLines(const std::string& p_sFile, const Lines& p_a) {
    std::ofstream oOut(p_sFile, std::ios::binary | std::ios::trunc);
    for (const std::string& s : p_a) oOut << s << '\n';
}

// Edits about one line in a hundred (outside [p_iKeepFrom, p_iKeepTo)): a word inserted in
// the middle of the line.
Lines EditOnePercent(Lines p_a, std::mt19937& p_oRandom, std::size_t p_iKeepFrom = 0, std::size_t p_iKeepTo = 0) {
    const std::size_t iEdits = p_a.size() / 100;
    std::set<std::size_t> oDone;
    while (oDone.size() < iEdits) {
        const std::size_t i = p_oRandom() % p_a.size();
        if ((i >= p_iKeepFrom && i < p_iKeepTo) || !oDone.insert(i).second) continue;
        std::string& s = p_a[i];
        s.insert(s.size() / 2, " /*edited*/ ");
    }
    return p_a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: text_compare_inputs CORPUS_DIR OUT_DIR\n");
        return 2;
    }
    const std::string sCorpus = argv[1], sOut = argv[2];
    std::mt19937 oRandom(20261215);

    const Lines aNwnd = ReadLines(sCorpus + "/instnwnd.sql");
    if (aNwnd.empty()) {
        std::fprintf(stderr, "no corpus in %s\n", sCorpus.c_str());
        return 1;
    }
    WriteLines(sOut + "/nwnd_a.sql", aNwnd);
    WriteLines(sOut + "/nwnd_b.sql", EditOnePercent(aNwnd, oRandom));

    // The samples one after another, each copy's longer lines marked with the copy's
    // number so that they stay unique; short lines (GO, END, blank) repeat as in scripts.
    Lines aSamples;
    for (const char* sName : {"instnwnd.sql", "instpubs.sql", "instawdb.sql", "Chinook_SqlServer.sql"}) {
        const Lines a = ReadLines(sCorpus + "/" + sName);
        aSamples.insert(aSamples.end(), a.begin(), a.end());
    }
    Lines aBig;
    for (int iCopy = 0; aBig.size() < 190000; ++iCopy) {
        for (const std::string& s : aSamples) {
            if (aBig.size() == 190000) break;
            aBig.push_back(iCopy > 0 && s.size() >= 12 ? s + " -- copy " + std::to_string(iCopy) : s);
        }
    }
    WriteLines(sOut + "/big_a.sql", aBig);
    const std::size_t iFrom = 40000, iLength = 5000, iDown = 100000;
    Lines aBigB = EditOnePercent(aBig, oRandom, iFrom, iFrom + iLength);
    Lines aBlock(aBigB.begin() + iFrom, aBigB.begin() + iFrom + iLength);
    aBigB.erase(aBigB.begin() + iFrom, aBigB.begin() + iFrom + iLength);
    aBigB.insert(aBigB.begin() + iFrom + iDown, aBlock.begin(), aBlock.end());
    WriteLines(sOut + "/big_b.sql", aBigB);

    Lines aApartA, aApartB;
    for (int i = 0; i < 50000; ++i) {
        const std::string sRest = std::to_string(oRandom() % 1000000) + ", " + std::to_string(oRandom() % 1000);
        aApartA.push_back("INSERT INTO a VALUES (" + std::to_string(i) + ", " + sRest + ")");
        aApartB.push_back("UPDATE b SET x = " + sRest + " WHERE id = " + std::to_string(i));
    }
    WriteLines(sOut + "/apart_a.txt", aApartA);
    WriteLines(sOut + "/apart_b.txt", aApartB);
    return 0;
}
