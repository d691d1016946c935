// Writes a tree of text files for the whole-run benchmarks:
//   bench_generate_tree <folder> <top folders> <subfolders each> <files per folder> <lines> <words>
//                       <one matching line in N> [find text]
// Every line is <words> pseudo-random words; one line in N (chosen at random) also holds the find text.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(stderr, "usage: %s folder tops subs files lines words matchEvery [find]\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const int tops = std::atoi(argv[2]);
    const int subs = std::atoi(argv[3]);
    const int files = std::atoi(argv[4]);
    const int lines = std::atoi(argv[5]);
    const int words = std::atoi(argv[6]);
    const int matchEvery = std::atoi(argv[7]);
    const std::string find = argc > 8 ? argv[8] : "needle";

    static const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf",
                                         "hotel", "india", "juliet", "kilo", "lima", "mike", "november",
                                         "oscar", "papa", "quebec", "romeo", "sierra", "tango"};
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pickWord(0, 19);
    std::uniform_int_distribution<int> pickMatch(0, matchEvery > 0 ? matchEvery - 1 : 0);

    std::string text;
    long long total = 0;
    for (int top = 0; top < tops; ++top) {
        for (int sub = 0; sub <= subs; ++sub) {
            // sub 0 is the top folder itself; the others lie one level below it.
            fs::path folder = root / ("d" + std::to_string(top));
            if (sub > 0)
                folder /= "s" + std::to_string(sub);
            fs::create_directories(folder);
            for (int file = 0; file < files; ++file) {
                text.clear();
                for (int line = 0; line < lines; ++line) {
                    for (int word = 0; word < words; ++word) {
                        if (word)
                            text += ' ';
                        text += kWords[pickWord(random)];
                    }
                    if (matchEvery > 0 && pickMatch(random) == 0)
                        text += ' ' + find;
                    text += '\n';
                }
                std::ofstream out(folder / ("f" + std::to_string(file) + ".txt"), std::ios::binary);
                out << text;
                total += static_cast<long long>(text.size());
            }
        }
    }
    std::printf("%lld bytes\n", total);
    return 0;
}
