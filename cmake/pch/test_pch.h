// The tests' precompiled header: the project's Qt Core header, Qt Test and
// what most test files include beside it.
#pragma once
#include "qt_pch.h"
#include <QtTest>
#include <QApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWidget>
