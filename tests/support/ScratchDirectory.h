// A temporary directory for one test, named after the process and the test, removed
// with everything in it at the end; optionally the current directory meanwhile (the
// engine and the document write their files there).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

class CScratchDirectory
{
public:
    explicit CScratchDirectory(const std::string& prefix, bool bEnter = false)
    {
        m_path = std::filesystem::temp_directory_path() /
                 (prefix + "_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_path);
        if (bEnter)
        {
            m_oldPath = std::filesystem::current_path();
            std::filesystem::current_path(m_path);
        }
    }

    ~CScratchDirectory()
    {
        std::error_code error;
        if (!m_oldPath.empty())
            std::filesystem::current_path(m_oldPath, error);
        std::filesystem::remove_all(m_path, error);
    }

    CScratchDirectory(const CScratchDirectory&) = delete;
    CScratchDirectory& operator=(const CScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_oldPath;
};
