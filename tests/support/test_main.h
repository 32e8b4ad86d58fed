#pragma once

// Test entry points. Tests never need a display by accident: QT_QPA_PLATFORM defaults to
// offscreen when unset.

#include <QtTest>

#define TAMIRO_TEST_PREPARE_ENV()                                                                  \
    do {                                                                                           \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
    } while (0)

// Core-only tests (no GUI).
#define TAMIRO_TEST_MAIN_CORE(TestObject)                                                          \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TAMIRO_TEST_PREPARE_ENV();                                                                 \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// Tests that create windows, QML or widgets. What the last test's windows and items handed to
// deleteLater() is deleted before the application goes, as a running event loop would have.
#define TAMIRO_TEST_MAIN_GUI(TestObject)                                                           \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TAMIRO_TEST_PREPARE_ENV();                                                                 \
        QApplication app(argc, argv);                                                              \
        int result = 0;                                                                            \
        {                                                                                          \
            TestObject tc;                                                                         \
            result = QTest::qExec(&tc, argc, argv);                                                \
        }                                                                                          \
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);                       \
        return result;                                                                             \
    }
