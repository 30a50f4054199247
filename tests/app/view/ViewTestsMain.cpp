// The view's test programs share one application object: Qt allows one per process.
#include <QApplication>

int RunTelvaneViewTest(int argc, char** argv);
int RunRecordingConverterTest(int argc, char** argv);
int RunPlayPositionTest(int argc, char** argv);
int RunCodedFramesTest(int argc, char** argv);
int RunFrequencyChartTest(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    int nFailed = 0;
    nFailed += RunPlayPositionTest(argc, argv);
    nFailed += RunRecordingConverterTest(argc, argv);
    nFailed += RunTelvaneViewTest(argc, argv);
    nFailed += RunCodedFramesTest(argc, argv);
    nFailed += RunFrequencyChartTest(argc, argv);
    return nFailed;
}
