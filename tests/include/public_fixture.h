// A program's view of the library in a test: the library run headless in a folder of its own,
// where "Log.txt" is written, and that log read back. Through the public header alone.
#pragma once

#include <kelmor/kelmor.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class PublicRun : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KELMOR_HOST", "headless", 1);
        unsetenv("KELMOR_NO_3D");
        saved_ = std::filesystem::current_path();
        std::random_device rd;
        dir_ =
            std::filesystem::temp_directory_path() / ("kelmor-public-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }

    void TearDown() override {
        EndLibrary();
        unsetenv("KELMOR_NO_3D");
        std::filesystem::current_path(saved_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string Log() const {
        std::ifstream in(dir_ / "Log.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool LogHas(const std::string &text) const { return Log().find(text) != std::string::npos; }

    // The library started in a window, the back screen the draw target.
    void Start() {
        ChangeWindowMode(1);
        ASSERT_EQ(InitLibrary(), 0);
        SetDrawTarget(BACK_PAGE);
    }

    static void Write(const std::string &name, const std::string &bytes) {
        std::ofstream(name, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    }

    // The low `bytes` bytes of a number, little end first, as the files tests write hold them.
    static std::string LittleEndian(uint32_t value, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += (char)(value >> (8 * i));
        return s;
    }

    std::filesystem::path dir_, saved_;
};
