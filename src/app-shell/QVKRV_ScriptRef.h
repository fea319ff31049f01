// A script reference as one value, read once where it enters (the window's selectors, the
// command line, a project): either a script file, or a database ("|| server | database |
// script[ | login | password]") that is scripted into the script file before it is read.
#pragma once
#include "QVServerLogin.h"
#include "QVText.h"

namespace qv {

// Holds the text exactly as given and its parts as ParseScriptRef reads them. A reference is
// a database only when it names both a server and a database; any other text is a script
// file's name, the whole text. The login's server security is left at its defaults: it is
// read from the settings where a connection is made.
class TQVScriptRef {
public:
    TQVScriptRef() = default;
    explicit TQVScriptRef(const WideString& p_wsText);

    const WideString& Text() const { return m_wsText; }
    bool IsEmpty() const { return m_wsText.empty(); }
    bool IsDatabase() const { return !m_oLogin.m_wsServer.empty() && !m_wsDatabase.empty(); }
    const WideString& Server() const { return m_oLogin.m_wsServer; }
    const WideString& Database() const { return m_wsDatabase; }
    // The script part: for a database the file it is scripted into (may be empty).
    const WideString& ScriptPart() const { return m_wsScript; }
    // The file read for this side before any scripting: the whole text for a script file.
    const WideString& ScriptFile() const { return IsDatabase() ? m_wsScript : m_wsText; }
    const WideString& Login() const { return m_oLogin.m_wsLogin; }
    const WideString& Password() const { return m_oLogin.m_wsPassword; }
    // Server, login and password; the security settings are the defaults.
    const TQVServerLogin& ServerLogin() const { return m_oLogin; }
    // The text to log or show: the login reads "(removed)" and the password is masked.
    WideString DisplayText() const;

private:
    WideString m_wsText;
    WideString m_wsDatabase;
    WideString m_wsScript;
    TQVServerLogin m_oLogin;
};

}  // namespace qv
