// A stand-in for the hydrological model in a coupled run: a program of its
// own that takes the turns with the engine through the flag files and the
// exchange files of the engine's temporary folder, as the partner does.
//
//   arcegmo_partner FOLDER LOG T0 NGRID NSCH NFGW NGRID_FGW N_AE_TO_TLV N_TLV_TO_AE N_TLV_4_AE N_RAND [MM]
//
// It begins the coupling: it writes its exchange record (ae_tlv.con: the
// time T0, a step of one day and its counts) and gives the engine the turn
// ("veldra.inf"). Then, at every turn the engine hands it ("arcegmo.inf"),
// it writes one line into LOG with the engine's record and the
// groundwater levels it received, and answers: in its k-th answer a
// percolation of k x MM mm (MM 1 unless given) for every grid element
// (ae_tlv.f05), no other
// values, its record with the engine's time and a step of one day. It ends
// when the file "stop" appears in the folder, or after ten minutes.
//
// The files are written with their bytes laid out here, independently of
// the engine's own writer: the record 320 bytes (t and dt doubles at 0 and
// 8, the counts 4-byte integers from 16 on, the program kind at 52, the
// date at 54, the table's path at 64), the data files plain little-endian
// doubles (fewer than 4096 values take one record of exactly their size).
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes beside and renames into place: the engine never sees half a file.
void writeFile(const fs::path& file, const std::string& bytes) {
    const fs::path draft = file.string() + ".part";
    {
        std::ofstream out(draft, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::rename(draft, file);
}

template <class T>
void put(std::string& b, size_t at, T value) {
    std::memcpy(b.data() + at, &value, sizeof value);
}
template <class T>
T get(const std::string& b, size_t at) {
    T value{};
    if (at + sizeof value <= b.size()) std::memcpy(&value, b.data() + at, sizeof value);
    return value;
}

std::string record(double t, const std::vector<int32_t>& counts) {
    std::string b(320, ' ');
    put(b, 0, t);
    put(b, 8, 86400.0);
    for (size_t i = 0; i < counts.size(); ++i) put(b, 16 + 4 * i, counts[i]);
    put(b, 48, int32_t{0});
    put(b, 52, int16_t{0});
    return b;
}

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 12 && argc != 13) return 2;
    const double millimetres = argc == 13 ? std::stod(argv[12]) : 1.0;
    const fs::path folder = argv[1];
    std::ofstream log(argv[2]);
    log << std::setprecision(17);
    const double t0 = std::stod(argv[3]);
    std::vector<int32_t> counts;  // ngrid, nsch, nfgw, ngrid_fgw, the three river kinds, n_rand
    for (int i = 4; i < 12; ++i) counts.push_back(std::stoi(argv[i]));
    const int32_t ngrid = counts[0];
    const fs::path flag = folder / "arcegmo.inf", answer = folder / "veldra.inf", stop = folder / "stop";
    auto giveTurn = [&]() { writeFile(answer, "veldra\r\n#eof\r\n"); };

    writeFile(folder / "ae_tlv.con", record(t0, counts));
    giveTurn();
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    int32_t answers = 0;
    while (!fs::exists(stop) && std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        if (fs::exists(flag, ec) && !fs::exists(answer, ec) && firstLine(flag) == "arcegmo") {
            const std::string engine = bytesOf(folder / "ae_tlv.con");
            const std::string levels = bytesOf(folder / "ae_tlv.f01");
            ++answers;
            log << "turn " << answers << " t " << get<double>(engine, 0) << " dt " << get<double>(engine, 8)
                << " ngrid " << get<int32_t>(engine, 16) << " kind " << get<int16_t>(engine, 52) << " date "
                << engine.substr(54, 10) << " levels";
            for (size_t at = 0; at + 8 <= levels.size(); at += 8) log << ' ' << get<double>(levels, at);
            log << std::endl;
            std::string percolation(8 * static_cast<size_t>(ngrid), '\0');
            for (int32_t k = 0; k < ngrid; ++k) put(percolation, 8 * static_cast<size_t>(k), millimetres * answers);
            writeFile(folder / "ae_tlv.f05", percolation);
            writeFile(folder / "ae_tlv.con", record(get<double>(engine, 0), counts));
            giveTurn();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}
