#pragma once

#include "JobProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

#include <initializer_list>

// What the tests of the jobs against zorv-sim share.
namespace jobs_sim {

constexpr int Records = 300; // 4800 bytes: four 1024-byte blocks and a padded fifth

inline QStringList args(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromLatin1(s);
    return out;
}

// The console prompts an instrument may print: zorv-sim's own, another, and none at all. No
// job may wait for a text the instrument does not owe us.
struct PromptCase {
    const char* name;
    QStringList simArgs; // none for the simulator's default
    QByteArray text;     // what the instrument prints
};
inline const PromptCase Prompts[] = {
    {"default prompt", {}, "ZORV> "},
    {"prompt '> '", {QStringLiteral("--prompt"), QStringLiteral("> ")}, "> "},
    {"no prompt", {QStringLiteral("--prompt=")}, ""}};

// zorv-terminal on a job.
class Job : public JobProcess {
public:
    explicit Job(const QString& com1 = QString(), const QByteArray& settings = "9600,n,8,1")
        : JobProcess(QStringLiteral(ZORV_TERMINAL), com1, settings) {}
};

} // namespace jobs_sim

// A job's exit status; one that hung or crashed is told as such, with what it said.
#define COMPARE_STATUS(status, job, expected)                                                      \
    do {                                                                                           \
        const int status_ = (status);                                                              \
        QVERIFY2(                                                                                  \
            status_ == (expected),                                                                 \
            qPrintable(                                                                            \
                QStringLiteral("expected exit status %1: %2").arg(expected).arg((job).ending()))); \
    } while (false)
