// Program-wide values of start-up and of the database connection.
#pragma once

#include <QString>

// Connection name of the company database on DbConn, set when the company database is opened.
extern QString gsNomeConn;
