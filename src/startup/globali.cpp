/*
 * Gives the connection name its one definition; it starts empty.
 */
#include "startup/globali.h"

QString gsNomeConn;
