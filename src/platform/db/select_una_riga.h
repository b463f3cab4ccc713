// Which queries give one row whatever the data.
#pragma once

#include <QString>

// Whether a query gives one row whatever the data: a SELECT whose every column is an aggregate
// (SUM, COUNT, MIN, MAX, AVG) over the whole selection, without DISTINCT, grouping, window or set
// operation. A read-only recordset of such a query needs no stream.
bool unaRigaSola(const QString &sql);
