// The schema object model in one include: object names and named objects, constraints and
// indexes, tables, views, columns and types, routines, triggers, defaults, rules and user
// types, schemas, roles, XML schema collections, full-text catalogs, and the database.
#pragma once
#include "QVKRV_BaseDBObjects.h"
#include "QVKRV_DBObjects_Constraints.h"
#include "QVKRV_DBObjects_Database.h"
#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_DBObjects_Other.h"
#include "QVKRV_DBObjects_Routines.h"
#include "QVKRV_DBObjects_Tables.h"
