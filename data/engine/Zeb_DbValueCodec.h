#pragma once

#include "data/engine/Zeb_DbError.h"
#include "data/engine/Zeb_DbTableDef.h"

#include <QVariant>

// Values in field buffers have one canonical C++ type per field type:
// String/Memo QString, the integer types qlonglong, Boolean bool, Date QDate,
// Time QTime, DateTime QDateTime (local wall-clock), Money Money, Float double,
// Blob QByteArray; a null value is an invalid QVariant.
//
// How the engines hold them:
//   SQLite     integers, booleans 0/1, Float REAL; Date "yyyy-MM-dd", Time
//              "hh:mm:ss[.zzz]", DateTime "yyyy-MM-dd hh:mm:ss[.zzz]" as text
//              (so that text order is time order and DATE'…' literals compare
//              directly); Money as an INTEGER count of ten-thousandths, exact
//              and in numeric order. The columns carry CHECK constraints, so a
//              statement that tries to store a decimal or a wrongly formed date
//              fails instead of storing something the program cannot read.
//   PostgreSQL native types; Money NUMERIC(19,4); times with milliseconds.

// Converts what a caller assigns (any reasonable QVariant, texts included,
// "12,50" for Money) to the canonical type. Strings longer than the field are
// cut to its size. Error DBERR_BAD_VALUE when the value does not fit.
QVariant NormalizeFieldValue(const DbFieldDef &field, const QVariant &value, EDatabaseError *error);

// Canonical value -> the value bound for the engine.
QVariant ToStorageValue(DbEngine engine, DbFieldType type, const QVariant &value);

// Value read from the engine -> canonical value.
QVariant FromStorageValue(DbEngine engine, DbFieldType type, QVariant stored);

// The canonical value as text: dates ISO, money with four places, booleans
// "TRUE"/"FALSE"; empty for null.
QString FieldValueText(DbFieldType type, const QVariant &value);
