// The DDL event and event-group names a CREATE TRIGGER may fire on, and the trigger events
// they select.
#pragma once
#include "QVKRV_DBObjects_Routines.h"
#include "QVText.h"

namespace qv {

// The event of that name (ignoring case), dbttUknown for any other word.
TQVSQLTriggerType DDLEventFromName(const WideString& p_wsWord);
bool IsServerLevelEventName(const WideString& p_wsWord);
bool IsDatabaseLevelEventName(const WideString& p_wsWord);
// A server-level or database-level event name.
bool IsDDLEventName(const WideString& p_wsWord);

}  // namespace qv
