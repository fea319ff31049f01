// What loading a compared side (TDBStructure::LoadSQL) needs of the T-SQL script parser, and
// the process-wide factory through which it gets one. The parser itself lives in the
// tsql-parser library above this one; the program installs its factory at start-up (tests
// install a test double). The callback types are the shared progress and error callbacks.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "QVKRV_CompareOptions.h"
#include "QVKRV_ParseMessages.h"

#include "QVText.h"

namespace qv {

class TDBStructure;

// Progress callback bound to an object; an empty one is not called.
using TSetIntProc = std::function<void(std::int32_t)>;
// Receives the parse messages, as records, and the script's file name. The list belongs to the
// parser: a handler copies what it keeps.
using THandleErrorsProc = std::function<void(const std::vector<TQVParseMessage>&, const WideString&)>;

// One parser per script file, used once. LoadSQL calls, in this order:
//   1. the factory, giving a fresh parser with no line reader of the caller's;
//   1a. SetOptions(the reading settings: the structure's own, else the options as they are);
//   2. BeginParse(file name, set-position, set-maximum, the structure's Unicode flag):
//      opens the file, calls set-position with 0, sets the flag to whether the file is
//      UTF-16, and clears DisabledConstraintsFound;
//   3. SetDBStructure(the structure being loaded) - not owned;
//   4. ParseWholeScript(set-position, set-maximum, filter-system-tables): fills the
//      structure; the maximum is not reported here (LoadSQL reported it before step 1);
//   5. EndParse: closes the file and settles ContainsUnicodeChars;
//   6. reads ContainsUnicodeChars, DisabledConstraintsFound and ExcludedObjects, hands Messages (after one
//      saying how a file without a mark was read, when it was not plain ASCII) and the file name to the
//      error handler, and frees the parser. Statements that gave no object at all then raise:
//      such a side is no empty schema.
// When a step raises, LoadSQL still hands Messages (what was logged so far) to the error
// handler, then frees the parser and lets the exception go on.
class TQVScriptParserIntf {
public:
    virtual ~TQVScriptParserIntf() = default;

    // The settings this parse reads; a parser that reads none may ignore them.
    virtual void SetOptions(const TQVCompareSettings& /*p_oSettings*/) {}

    virtual void BeginParse(const WideString& p_sFileName, const TSetIntProc& p_pSetPos,
                            const TSetIntProc& p_pSetMax, bool& p_bUnicode) = 0;
    virtual void SetDBStructure(TDBStructure* p_oDBStructure) = 0;
    virtual void ParseWholeScript(const TSetIntProc& p_pSetPos, const TSetIntProc& p_pSetMax,
                                  bool p_bFilterSystemTables) = 0;
    virtual void EndParse() = 0;

    virtual bool ContainsUnicodeChars() const = 0;
    virtual bool DisabledConstraintsFound() const = 0;
    // The messages, in the order logged.
    virtual const std::vector<TQVParseMessage>& Messages() const = 0;
    // After BeginParse: how a file without a byte-order mark was read, in words; empty for
    // plain ASCII and for a file with a mark.
    virtual WideString EncodingDescription() const { return {}; }
    // After ParseWholeScript: the statements read other than SET, USE and PRINT, and whether
    // there were such statements but not one object came of them.
    virtual int StatementsRead() const { return 0; }
    virtual bool StatementsGaveNoObject() const { return false; }
    // After ParseWholeScript (also when it raised): the full names of the objects the rules
    // of SetOptions kept out, each once, in the order met.
    virtual std::vector<WideString> ExcludedObjects() const { return {}; }
};

using TQVScriptParserFactory = std::function<std::unique_ptr<TQVScriptParserIntf>()>;

// Installs the factory LoadSQL uses (an empty one uninstalls it). Not thread-safe: set it at
// start-up, before any loading.
void SetScriptParserFactory(TQVScriptParserFactory p_pFactory);
const TQVScriptParserFactory& GetScriptParserFactory();

}  // namespace qv
