// Test programs run with a QApplication (offscreen) so that widgets, the clipboard and the
// event loop are available to every test.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The station's preferences stay off unless a test names its own file: nothing a test
    // searched is remembered for the next one, nor read from the user's own file.
    qputenv("BALANCAO_PREFERENCIAS", "");
    ::testing::InitGoogleTest(&argc, argv);
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    return RUN_ALL_TESTS();
}
