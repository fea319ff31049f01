// Adapter from the loading interface to the statement parser.
#include "QVKRV_DBParserFactory.h"

#include "QVKRV_DBParser.h"

namespace qv {

namespace {

// Wraps a statement parser so that code knowing just the script parser interface can drive it.
// Each override hands its arguments straight to the one parser held inside and returns that
// parser's answer, so options, structure, messages and counts live there and not here. The adapter
// adds no checks and enforces no order of calls.
class TQVDBSQLParserAdapter final : public TQVScriptParserIntf {
public:
    TQVDBSQLParserAdapter() : m_oParser(std::make_unique<TDBSQLParser>()) {}

    void BeginParse(const WideString& p_sFileName, const TSetIntProc& p_pSetPos,
                    const TSetIntProc& p_pSetMax, bool& p_bUnicode) override {
        m_oParser->BeginParse(p_sFileName, p_pSetPos, p_pSetMax, p_bUnicode);
    }
    void SetOptions(const TQVCompareSettings& p_oSettings) override { m_oParser->SetOptions(p_oSettings); }
    // The raw pointer is passed on; the adapter neither keeps nor deletes it.
    void SetDBStructure(TDBStructure* p_oDBStructure) override { m_oParser->SetDBStructure(p_oDBStructure); }
    void ParseWholeScript(const TSetIntProc& p_pSetPos, const TSetIntProc& p_pSetMax,
                          bool p_bFilterSystemTables) override {
        m_oParser->ParseWholeScript(p_pSetPos, p_pSetMax, p_bFilterSystemTables);
    }
    void EndParse() override { m_oParser->EndParse(); }
    bool ContainsUnicodeChars() const override { return m_oParser->ContainsUnicodeChars(); }
    bool DisabledConstraintsFound() const override { return m_oParser->DisabledConstraintsFound(); }
    // No copy is made here, so copy the messages if they must outlive the adapter.
    const std::vector<TQVParseMessage>& Messages() const override { return m_oParser->Messages(); }
    WideString EncodingDescription() const override { return m_oParser->EncodingDescription(); }
    int StatementsRead() const override { return m_oParser->StatementsRead(); }
    bool StatementsGaveNoObject() const override { return m_oParser->StatementsGaveNoObject(); }
    std::vector<WideString> ExcludedObjects() const override { return m_oParser->ExcludedObjects(); }

private:
    // Set in the constructor and never reset, which is why the methods dereference it without a
    // null check.
    std::unique_ptr<TDBSQLParser> m_oParser;
};

}  // namespace

std::unique_ptr<TQVScriptParserIntf> CreateDBSQLParser() { return std::make_unique<TQVDBSQLParserAdapter>(); }

// Passes the function's address, so no parser is built at this point.
void InstallDBSQLParserFactory() { SetScriptParserFactory(&CreateDBSQLParser); }

}  // namespace qv
