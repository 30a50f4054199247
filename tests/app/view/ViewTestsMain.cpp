// The view's test classes share one program: Qt allows one application object per process.
// Named first on the command line (view_tests TelvaneView [Qt Test's arguments]), one class
// runs alone, as CTest runs each beside the others; with no name, all run in turn.
#include <QApplication>

#include <cstdio>
#include <cstring>

int RunTelvaneViewTest(int argc, char** argv);
int RunRecordingConverterTest(int argc, char** argv);
int RunPlayPositionTest(int argc, char** argv);
int RunCodedFramesTest(int argc, char** argv);
int RunFrequencyChartTest(int argc, char** argv);

namespace
{

struct STestClass
{
    const char* pszName; // its file's name without Test.cpp
    int (*pfnRun)(int argc, char** argv);
};

const STestClass kClasses[] = {
    {"PlayPosition", RunPlayPositionTest},     {"RecordingConverter", RunRecordingConverterTest},
    {"TelvaneView", RunTelvaneViewTest},       {"CodedFrames", RunCodedFramesTest},
    {"FrequencyChart", RunFrequencyChartTest},
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc > 1 && argv[1][0] != '-')
    {
        for (const STestClass& testClass : kClasses)
            if (std::strcmp(argv[1], testClass.pszName) == 0)
            {
                // Qt Test sees the program's name and the arguments after the class.
                argv[1] = argv[0];
                return testClass.pfnRun(argc - 1, argv + 1);
            }
        std::fprintf(stderr, "view_tests: no test class %s\n", argv[1]);
        return 1;
    }
    int nFailed = 0;
    for (const STestClass& testClass : kClasses)
        nFailed += testClass.pfnRun(argc, argv);
    return nFailed;
}
