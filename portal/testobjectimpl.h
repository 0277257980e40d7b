#pragma once

// A service object for exercising a portal: creation by name, calls with
// and without results, up to ten arguments, and signals with arguments.

#include "protocol/objectlooker.h"

#include <QString>

class TestObjectImpl : public ObjectLooker
{
    Q_OBJECT

public:
    TestObjectImpl();
    ~TestObjectImpl() override;

signals:
    void testSignal1();
    void testSignal2(QString s);
    void testSignal3(QString s, int a, int b, int c, char d);
    void haveMyString(QString s);

public slots:
    virtual void testMethod1(char a, char b, char c);
    QString testMethod2(QString s);
    QString getTestString();
    // Emits haveMyString with "TestObjectImpl's string.".
    void canIHaveStringPlease();
    // The ten numbers in decimal, separated by single spaces.
    QString join(int one, int two, int three, int four, int five, int six, int seven, int eight, int nine,
                 int ten);
    void joinStateful(int one, int two, int three, int four, int five, int six, int seven, int eight,
                      int nine, int ten);
    QString getLastJoinResult();

private:
    QString m_lastJoinResult;
};
