// The test programs' precompiled headers: the project's own, the test framework and what most
// tests use to make folders, files and processes.
#pragma once

#include "orv_pch.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
