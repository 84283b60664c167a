#pragma once

#include "data/engine/Zeb_DbError.h"
#include "data/engine/Zeb_DbKeyset.h"
#include "data/engine/Zeb_DbTableDef.h"

#include <optional>

// The filter texts of the program, e.g.
//   (STATUS='B') and (Kontrakt='false') and (KundenNummer='4711')
//   (ShopTrackingNumber>'') AND NOT (Name LIKE 'M%')
//   Name='Mei*'   (a trailing * asks for the beginning of the text)
// are parsed here — never pasted — into a WHERE condition whose values are
// all bound. The language: and / or / not, parentheses, = <> != < > <= >=,
// [NOT] LIKE, IS [NOT] NULL, [NOT] IN (...), quoted strings, numbers,
// true/false/null, field names plain or in double quotes. Each value is
// converted to the type of the field it is compared with ('false' for a
// boolean field, '01.02.2024' for a date field). As the program's filter texts expect, an
// empty text equals NULL in a text comparison: Name='' also finds records
// without a name. With caseInsensitive, text comparisons ignore letter case
// (umlauts included). Anything else is refused with DBERR_BAD_FILTER.
std::optional<SqlCondition> ParseFilterText(const QString &text, const DbTableDef &def, DbEngine engine,
                                            bool caseInsensitive, EDatabaseError *error);
