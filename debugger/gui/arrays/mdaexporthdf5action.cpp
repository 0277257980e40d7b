#include "debugger/gui/arrays/mdaexporthdf5action.h"

#include "common/timinglog.h"
#include "debugger/gui/arrays/hdf5types.h"
#include "debugger/model/vsystem2.h"
#include "libs/util/savefile.h"
#include "protocol/replies/arrayresponse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORVETH_HDF5_AVX2 1
#endif

namespace {

// Keeps HDF5 from printing its error stack while our calls run; the text
// of the innermost error becomes the reason we show.
class Hdf5QuietErrors
{
public:
    Hdf5QuietErrors()
    {
        H5Eget_auto2(H5E_DEFAULT, &m_function, &m_data);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    }
    ~Hdf5QuietErrors() { H5Eset_auto2(H5E_DEFAULT, m_function, m_data); }
    Hdf5QuietErrors(const Hdf5QuietErrors &) = delete;
    Hdf5QuietErrors &operator=(const Hdf5QuietErrors &) = delete;

private:
    H5E_auto2_t m_function = nullptr;
    void *m_data = nullptr;
};

herr_t hdf5CollectError(unsigned, const H5E_error2_t *error, void *data)
{
    auto *texts = static_cast<QStringList *>(data);
    if (error && error->desc)
        texts->append(QString::fromLocal8Bit(error->desc));
    return 0;
}

// The failing call and what the library said about it.
QString hdf5FailureText(const char *call)
{
    QStringList texts;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, hdf5CollectError, &texts);
    H5Eclear2(H5E_DEFAULT);
    QString text = QStringLiteral("%1 failed").arg(QLatin1String(call));
    if (!texts.isEmpty())
        text += QStringLiteral(": ") + texts.join(QStringLiteral("; "));
    return text;
}

QString hdf5IndexText(const QVector<hsize_t> &index)
{
    QStringList parts;
    for (hsize_t i : index)
        parts.append(QString::number(i));
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Runs are joined into one write up to about this many bytes.
constexpr int hdf5PendingBytes = 16 << 20;

// The place of `index` in row order over the block from `from` to `to`
// (all inside it).
hsize_t hdf5BlockOffset(const QVector<hsize_t> &from, const QVector<hsize_t> &to, const QVector<hsize_t> &index)
{
    hsize_t offset = 0;
    for (int j = 0; j < index.size(); ++j)
        offset = offset * (to.at(j) - from.at(j) + 1) + (index.at(j) - from.at(j));
    return offset;
}

bool hdf5AddBox(hid_t selection, const QVector<hsize_t> &start, const QVector<hsize_t> &count)
{
    for (hsize_t c : count) {
        if (c == 0)
            return true;
    }
    return H5Sselect_hyperslab(selection, H5S_SELECT_OR, start.constData(), nullptr, count.constData(), nullptr)
        >= 0;
}

// The six bits of each Base64 letter; -1 for anything else.
struct Hdf5Base64Table
{
    signed char bits[256];
    constexpr Hdf5Base64Table()
        : bits{}
    {
        for (int c = 0; c < 256; ++c)
            bits[c] = -1;
        const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            bits[static_cast<unsigned char>(letters[i])] = static_cast<signed char>(i);
    }
};
constexpr Hdf5Base64Table hdf5Base64{};

// The shift of the k-th of four UTF-16 units read as one 64-bit word.
constexpr int hdf5Lane(int k)
{
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 16 * k : 48 - 16 * k;
}

#ifdef __SSE2__
// Sixteen UTF-16 Base64 letters to their twelve bytes; false (nothing
// written) when any of them is not one of the 64 letters.
bool hdf5DecodeSixteen(const ushort *in, unsigned char *out)
{
    // Units above 255 saturate to 255 and negative ones to 0: no letters.
    const __m128i c = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8)));
    const auto inRange = [&c](char low, char high) {
        return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(char(low - 1))),
                             _mm_cmplt_epi8(c, _mm_set1_epi8(char(high + 1))));
    };
    const __m128i upper = inRange('A', 'Z');
    const __m128i lower = inRange('a', 'z');
    const __m128i digit = inRange('0', '9');
    const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+'));
    const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
    const __m128i valid = _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, _mm_or_si128(plus, slash)));
    if (_mm_movemask_epi8(valid) != 0xffff)
        return false;
    // Each letter plus the offset of its range gives its six bits.
    __m128i offset = _mm_and_si128(upper, _mm_set1_epi8(char(-'A')));
    offset = _mm_or_si128(offset, _mm_and_si128(lower, _mm_set1_epi8(char(26 - 'a'))));
    offset = _mm_or_si128(offset, _mm_and_si128(digit, _mm_set1_epi8(char(52 - '0'))));
    offset = _mm_or_si128(offset, _mm_and_si128(plus, _mm_set1_epi8(char(62 - '+'))));
    offset = _mm_or_si128(offset, _mm_and_si128(slash, _mm_set1_epi8(char(63 - '/'))));
    const __m128i sixBits = _mm_add_epi8(c, offset);
    // Pairs of letters to twelve bits, pairs of those to twenty-four.
    const __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(sixBits, _mm_set1_epi16(0x00ff)), 6),
                                       _mm_srli_epi16(sixBits, 8));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    alignas(16) quint32 values[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(values), groups);
    for (int k = 0; k < 4; ++k) {
        out[3 * k] = static_cast<unsigned char>(values[k] >> 16);
        out[3 * k + 1] = static_cast<unsigned char>(values[k] >> 8);
        out[3 * k + 2] = static_cast<unsigned char>(values[k]);
    }
    return true;
}
#endif

#ifdef CORVETH_HDF5_AVX2
// Thirty-two UTF-16 Base64 letters to their twenty-four bytes, on
// processors with AVX2; false (nothing written) when any of them is not
// one of the 64 letters. Each letter's high and low four bits pick table
// entries whose common bits mark the bytes that are no letter, and the
// high four bits (with '/' told apart from the other letters of its row)
// pick the offset that makes a letter its six bits.
__attribute__((target("avx2"))) bool hdf5DecodeThirtyTwo(const ushort *in, unsigned char *out)
{
    // Units above 255 saturate to 255 and negative ones to 0: no letters.
    const __m256i packed = _mm256_packus_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(in)),
                                               _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 16)));
    const __m256i c = _mm256_permute4x64_epi64(packed, 0xd8);
    const __m256i lowTable = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                              0x1a, 0x1b, 0x1b, 0x1b, 0x1a, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11,
                                              0x11, 0x11, 0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a);
    const __m256i highTable = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08,
                                               0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                                             -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slash = _mm256_set1_epi8(0x2f);
    // The shuffles read the low four bits of each index (and its top bit,
    // cleared here).
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(c, 4), slash);
    const __m256i low = _mm256_and_si256(c, slash);
    const __m256i marks = _mm256_and_si256(_mm256_shuffle_epi8(lowTable, low), _mm256_shuffle_epi8(highTable, high));
    if (!_mm256_testz_si256(marks, marks))
        return false;
    const __m256i isSlash = _mm256_cmpeq_epi8(c, slash);
    const __m256i sixBits = _mm256_add_epi8(c, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(isSlash, high)));
    // Pairs of letters to twelve bits, pairs of those to twenty-four, then
    // the three bytes of each group in order, twelve a lane.
    const __m256i pairs = _mm256_maddubs_epi16(sixBits, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i bytes = _mm256_shuffle_epi8(groups, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1,
                                                                        -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13,
                                                                        12, -1, -1, -1, -1));
    const __m256i joined = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(joined));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 16), _mm256_extracti128_si256(joined, 1));
    return true;
}

bool hdf5HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Decodes text made only of whole groups of four Base64 letters, the last
// group with at most two '=' at its end, straight from the UTF-16 text onto
// the end of `out`; false (and `out` as it was) for any other text.
bool hdf5AppendPlainBase64(const QString &text, QByteArray *out)
{
    const int length = text.size();
    if (length % 4 != 0)
        return false;
    const ushort *in = reinterpret_cast<const ushort *>(text.constData());
    int padding = 0;
    if (length > 0 && in[length - 1] == '=')
        padding = length > 1 && in[length - 2] == '=' ? 2 : 1;
    const int old = out->size();
    out->resize(old + length / 4 * 3 - padding);
    auto *target = reinterpret_cast<unsigned char *>(out->data() + old);
    const auto failed = [out, old] {
        out->resize(old);
        return false;
    };
    const int whole = padding > 0 ? length - 4 : length;
    const auto bitsOf = [](ushort c) { return c < 256 ? int(hdf5Base64.bits[c]) : -1; };
    const auto &bits = hdf5Base64.bits;
    int i = 0;
#ifdef CORVETH_HDF5_AVX2
    if (hdf5HasAvx2()) {
        for (; i + 32 <= whole; i += 32) {
            if (!hdf5DecodeThirtyTwo(in + i, target))
                break;
            target += 24;
        }
    }
#endif
#ifdef __SSE2__
    // Sixteen letters at a time; a block with anything but Base64 letters
    // is left to the loop below, which says what is wrong with it.
    for (; i + 16 <= whole; i += 16) {
        if (!hdf5DecodeSixteen(in + i, target))
            break;
        target += 12;
    }
#endif
    for (; i < whole; i += 4) {
        // One test for the four letters' high bytes, then four look-ups.
        quint64 group4;
        memcpy(&group4, in + i, sizeof group4);
        if (group4 & Q_UINT64_C(0xff00ff00ff00ff00))
            return failed();
        const int a = bits[(group4 >> hdf5Lane(0)) & 0xff], b = bits[(group4 >> hdf5Lane(1)) & 0xff],
                  c = bits[(group4 >> hdf5Lane(2)) & 0xff], d = bits[(group4 >> hdf5Lane(3)) & 0xff];
        if ((a | b | c | d) < 0)
            return failed();
        const unsigned group = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
        target[0] = static_cast<unsigned char>(group >> 16);
        target[1] = static_cast<unsigned char>(group >> 8);
        target[2] = static_cast<unsigned char>(group);
        target += 3;
    }
    if (padding > 0) {
        const int a = bitsOf(in[whole]), b = bitsOf(in[whole + 1]);
        const int c = padding == 1 ? bitsOf(in[whole + 2]) : 0;
        if ((a | b | c) < 0)
            return failed();
        const unsigned group = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6;
        target[0] = static_cast<unsigned char>(group >> 16);
        if (padding == 1)
            target[1] = static_cast<unsigned char>(group >> 8);
    }
    return true;
}

// Appends the run's bytes to `out`, each `scalarSize` bytes of them turned
// around when `swap` is set.
void hdf5AppendRunBytes(const QString &text, size_t scalarSize, bool swap, QByteArray *out)
{
    const int old = out->size();
    // Text the backend sends is plain Base64; anything else is read as Qt
    // reads it (letters outside the alphabet skipped).
    if (!hdf5AppendPlainBase64(text, out))
        out->append(QByteArray::fromBase64(text.toLatin1()));
    if (!swap || scalarSize < 2)
        return;
    char *data = out->data() + old;
    const size_t whole = size_t(out->size() - old) / scalarSize * scalarSize;
    switch (scalarSize) {
    case 2:
        for (size_t i = 0; i < whole; i += 2)
            qToUnaligned(qbswap(qFromUnaligned<quint16>(data + i)), data + i);
        break;
    case 4:
        for (size_t i = 0; i < whole; i += 4)
            qToUnaligned(qbswap(qFromUnaligned<quint32>(data + i)), data + i);
        break;
    case 8:
        for (size_t i = 0; i < whole; i += 8)
            qToUnaligned(qbswap(qFromUnaligned<quint64>(data + i)), data + i);
        break;
    default:
        for (size_t i = 0; i < whole; i += scalarSize)
            std::reverse(data + i, data + i + scalarSize);
        break;
    }
}

} // namespace

MDAExportHDF5Action::MDAExportHDF5Action(ActorBase *actor, const ArrayExpression &definition)
    : MDAExportFileAction(actor), m_definition(definition)
{
    VSystem2 *system = VSystem2::instance();
    m_byteSwapped = system && system->needsByteSwap();
}

MDAExportHDF5Action::~MDAExportHDF5Action()
{
    closeAll();
    if (!m_finished && !m_buildName.isEmpty() && m_buildName != m_finalName)
        QFile::remove(m_buildName);
    TimingLog::instance()->finish(QStringLiteral("mda-hdf-export"), true);
}

QByteArray MDAExportHDF5Action::datasetName(const QString &expression)
{
    QByteArray name = expression.toLatin1();
    name.replace('/', '_');
    return name;
}

QByteArray MDAExportHDF5Action::decodeRunBytes(const QString &text, size_t scalarSize, bool swap)
{
    QByteArray bytes;
    hdf5AppendRunBytes(text, scalarSize, swap, &bytes);
    return bytes;
}

bool MDAExportHDF5Action::open(const QString &fileName)
{
    H5check();
    if (H5open() < 0)
        return false;
    closeAll();
    m_finished = false;
    setFileName(fileName);
    const QFileInfo target(fileName);
    if (target.isDir())
        return false;
    // A link is followed: the file it names is the one replaced.
    m_finalName = target.isSymLink() && target.exists() ? target.canonicalFilePath() : fileName;
    m_buildName = m_finalName;
    // A file the user could not write in place is not replaced either.
    if (!reasonFileMayNotBeReplaced(m_finalName).isEmpty())
        return false;
    if (!target.exists() || target.isFile()) {
        const QFileInfo finalInfo(m_finalName);
        QTemporaryFile unique(finalInfo.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + finalInfo.fileName()
                              + QStringLiteral(".XXXXXX"));
        if (!unique.open())
            return false;
        m_buildName = unique.fileName();
        unique.close();
        unique.remove();
    }
    Hdf5QuietErrors quiet;
    m_file = H5Fcreate(QFile::encodeName(m_buildName).constData(),
                       m_buildName == m_finalName ? H5F_ACC_TRUNC : H5F_ACC_EXCL, H5P_DEFAULT, H5P_DEFAULT);
    H5Eclear2(H5E_DEFAULT);
    return m_file >= 0;
}

bool MDAExportHDF5Action::setType(const QString &typeName)
{
    MDAExportAction::setType(typeName);
    if (elementType() == -1) {
        fail(tr("HDF5 Export Error"), tr("HDF5 export only supports basic types like int, double, INTEGER, REAL, etc."));
        return false;
    }
    requestSlice(false, true, true, false, true);
    return true;
}

void MDAExportHDF5Action::typeQueryUnanswered(const ProcessSet &processes)
{
    noteMissingProcesses(processes);
    failWith(notWrittenText());
}

void MDAExportHDF5Action::handleResponse(Command *, Response *response)
{
    if (hasFailed() || m_file < 0 || m_finished)
        return;
    auto *answer = dynamic_cast<ArrayResponse *>(response);
    if (!answer) {
        takeUnusableAnswer(response);
        return;
    }
    Hdf5QuietErrors quiet;
    if (m_dataspace < 0 && !createDataset(*answer))
        return;
    for (const ArrayBlock &block : answer->blocks()) {
        const QVector<hsize_t> from = datasetOrder(block.from());
        const QVector<hsize_t> to = datasetOrder(block.to());
        for (const ArrayRun &run : block.runs()) {
            if (!writeRun(from, to, run))
                return;
        }
        if (!flushRuns())
            return;
    }
    if (!allAnswersArrived())
        return;
    if (!missingProcesses().isEmpty()) {
        endWithMissingProcesses();
        return;
    }
    completeFile();
}

bool MDAExportHDF5Action::completeFile()
{
    Hdf5QuietErrors quiet;
    if (!closeAll()) {
        failWith(tr("The file could not be completed."));
        return false;
    }
    if (m_buildName != m_finalName) {
        // The replaced file's permissions stay.
        if (QFileInfo::exists(m_finalName))
            QFile::setPermissions(m_buildName, QFile::permissions(m_finalName));
        if (std::rename(QFile::encodeName(m_buildName).constData(), QFile::encodeName(m_finalName).constData())
            != 0) {
            failWith(tr("The file could not take the place of %1.").arg(fileName()));
            return false;
        }
    }
    m_finished = true;
    return true;
}

void MDAExportHDF5Action::endWithMissingProcesses()
{
    if (hasFailed() || m_file < 0 || m_finished)
        return;
    // No answer brought data: there is no dataset to write.
    if (m_dataset < 0) {
        failWith(notWrittenText());
        return;
    }
    // The dataset has the answered processes' elements in their places;
    // the others keep the fill value.
    if (completeFile())
        warn(tr("HDF5 Export Error"), tr("%1 did not answer: their elements in %2 keep the dataset's fill value.")
                                          .arg(missingProcessesText(), fileName()));
}

bool MDAExportHDF5Action::createDataset(const ArrayResponse &answer)
{
    m_columnMajor = answer.zColumnMajor();
    const int n = m_definition.dimensionCount();
    m_sizes.clear();
    for (int i = 0; i < n; ++i) {
        const int dimension = m_columnMajor ? n - 1 - i : i;
        m_sizes.append(hsize_t(qMax<qint64>(0, m_definition.extent(dimension))));
    }
    if (elementType() < 0) {
        failWith(tr("The element type of the array is not known."));
        return false;
    }
    m_dataspace = H5Screate_simple(n, m_sizes.constData(), nullptr);
    if (m_dataspace < 0) {
        failWith(hdf5FailureText("H5Screate_simple"));
        return false;
    }
    m_dataset = H5Dcreate2(m_file, datasetName(m_definition.expression()).constData(), elementType(), m_dataspace,
                           H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    if (m_dataset < 0) {
        failWith(hdf5FailureText("H5Dcreate2"));
        return false;
    }
    return true;
}

void MDAExportHDF5Action::elementSizes(size_t *element, size_t *scalar)
{
    if (m_sizedType != elementType()) {
        m_elementSize = hdf5ElementSize(elementType());
        m_scalarSize = hdf5ScalarSize(elementType());
        m_sizedType = elementType();
    }
    *element = m_elementSize;
    *scalar = m_scalarSize;
}

QVector<hsize_t> MDAExportHDF5Action::datasetOrder(const IndexVector &index) const
{
    QVector<hsize_t> ordered;
    ordered.reserve(index.size());
    for (int i = 0; i < index.size(); ++i)
        ordered.append(hsize_t(index.at(m_columnMajor ? index.size() - 1 - i : i)));
    return ordered;
}

bool MDAExportHDF5Action::checkRun(const QVector<hsize_t> &from, const QVector<hsize_t> &to,
                                   const QVector<hsize_t> &s, const QVector<hsize_t> &e, QString *reason) const
{
    const int m = m_sizes.size();
    if (from.size() != m || to.size() != m || s.size() != m || e.size() != m) {
        *reason = tr("A block or run of the answer does not have the array's %1 dimensions.").arg(m);
        return false;
    }
    for (int i = 0; i < m; ++i) {
        if (from.at(i) > to.at(i) || to.at(i) >= m_sizes.at(i) || s.at(i) < from.at(i) || s.at(i) > to.at(i)
            || e.at(i) < from.at(i) || e.at(i) > to.at(i)) {
            *reason = tr("The run from %1 to %2 does not lie in its block from %3 to %4 of the array.")
                          .arg(hdf5IndexText(s), hdf5IndexText(e), hdf5IndexText(from), hdf5IndexText(to));
            return false;
        }
    }
    if (std::lexicographical_compare(e.cbegin(), e.cend(), s.cbegin(), s.cend())) {
        *reason = tr("The run from %1 to %2 ends before it starts.").arg(hdf5IndexText(s), hdf5IndexText(e));
        return false;
    }
    return true;
}

bool MDAExportHDF5Action::selectRun(hid_t selection, const QVector<hsize_t> &from, const QVector<hsize_t> &to,
                                    const QVector<hsize_t> &s, const QVector<hsize_t> &e)
{
    const int m = s.size();
    const QVector<hsize_t> ones(m, 1);
    int k = 0;
    while (k < m && s.at(k) == e.at(k))
        ++k;
    if (k == m)
        return hdf5AddBox(selection, s, ones);
    // The box over `i` with the indices before it fixed at `fixed`, the
    // range [first, last] in `i` and the whole block after it.
    auto addBox = [&](const QVector<hsize_t> &fixed, int i, hsize_t first, hsize_t last) {
        if (last < first)
            return true;
        QVector<hsize_t> start(m), count(m);
        for (int j = 0; j < m; ++j) {
            if (j < i) {
                start[j] = fixed.at(j);
                count[j] = 1;
            } else if (j == i) {
                start[j] = first;
                count[j] = last - first + 1;
            } else {
                start[j] = from.at(j);
                count[j] = to.at(j) - from.at(j) + 1;
            }
        }
        return hdf5AddBox(selection, start, count);
    };
    bool added = true;
    if (e.at(k) > s.at(k) + 1)
        added = added && addBox(s, k, s.at(k) + 1, e.at(k) - 1);
    for (int i = k + 1; i < m; ++i) {
        if (s.at(i) < to.at(i))
            added = added && addBox(s, i, s.at(i) + 1, to.at(i));
        if (e.at(i) > from.at(i))
            added = added && addBox(e, i, from.at(i), e.at(i) - 1);
    }
    return added && hdf5AddBox(selection, s, ones) && hdf5AddBox(selection, e, ones);
}

bool MDAExportHDF5Action::writeRun(const QVector<hsize_t> &from, const QVector<hsize_t> &to, const ArrayRun &run)
{
    const QString text = run.packedText();
    if (run.blankCount() > 0 || text.isEmpty())
        return true;  // nothing sent: the elements keep the fill value
    size_t elementSize = 0;
    size_t scalarSize = 0;
    elementSizes(&elementSize, &scalarSize);
    const QVector<hsize_t> s = datasetOrder(run.start());
    const QVector<hsize_t> e = datasetOrder(run.end());
    QString reason;
    if (!checkRun(from, to, s, e, &reason)) {
        // What came before is written as it would have been without it.
        if (flushRuns())
            failWith(reason);
        return false;
    }
    const hsize_t first = hdf5BlockOffset(from, to, s);
    const bool joins = m_pending.active && m_pending.bytes.size() < hdf5PendingBytes && m_pending.from == from
        && m_pending.to == to && first == hdf5BlockOffset(from, to, m_pending.end) + 1;
    if (!joins) {
        if (!flushRuns())
            return false;
        m_pending.active = true;
        m_pending.from = from;
        m_pending.to = to;
        m_pending.start = s;
    }
    const int before = m_pending.bytes.size();
    hdf5AppendRunBytes(text, scalarSize, m_byteSwapped, &m_pending.bytes);
    const int runBytes = m_pending.bytes.size() - before;
    // The elements the run covers, from its start to its end in row order
    // over the block.
    const hsize_t selected = hdf5BlockOffset(from, to, e) - first + 1;
    if (hsize_t(runBytes) / elementSize != selected || size_t(runBytes) % elementSize != 0) {
        m_pending.bytes.truncate(before);
        if (before == 0)
            m_pending = PendingRuns();
        if (flushRuns())
            failWith(tr("The run from %1 to %2 holds %3 bytes, which are not the %4 elements of %5 bytes it covers.")
                         .arg(hdf5IndexText(s), hdf5IndexText(e))
                         .arg(runBytes)
                         .arg(qulonglong(selected))
                         .arg(elementSize));
        return false;
    }
    m_pending.end = e;
    return true;
}

bool MDAExportHDF5Action::flushRuns()
{
    if (!m_pending.active)
        return true;
    PendingRuns pending = std::exchange(m_pending, PendingRuns());
    const hid_t selection = H5Scopy(m_dataspace);
    if (selection < 0) {
        failWith(hdf5FailureText("H5Scopy"));
        return false;
    }
    QString reason;
    bool written = false;
    hid_t memory = -1;
    size_t elementSize = 0;
    size_t scalarSize = 0;
    elementSizes(&elementSize, &scalarSize);
    const hsize_t count = hsize_t(pending.bytes.size()) / elementSize;
    if (H5Sselect_none(selection) < 0 || !selectRun(selection, pending.from, pending.to, pending.start, pending.end))
        reason = hdf5FailureText("H5Sselect_hyperslab");
    else if ((memory = H5Screate_simple(1, &count, nullptr)) < 0)
        reason = hdf5FailureText("H5Screate_simple");
    else if (H5Dwrite(m_dataset, elementType(), memory, selection, H5P_DEFAULT, pending.bytes.constData()) < 0)
        reason = hdf5FailureText("H5Dwrite");
    else
        written = true;
    if (memory >= 0)
        H5Sclose(memory);
    H5Sclose(selection);
    // The next runs are decoded into the same buffer, which keeps its size.
    if (!m_pending.active) {
        m_pending.bytes = std::move(pending.bytes);
        m_pending.bytes.reserve(m_pending.bytes.capacity());
        m_pending.bytes.resize(0);
    }
    if (!written)
        failWith(reason);
    return written;
}

bool MDAExportHDF5Action::closeAll()
{
    bool closed = true;
    if (m_dataspace >= 0)
        closed = H5Sclose(m_dataspace) >= 0 && closed;
    if (m_dataset >= 0)
        closed = H5Dclose(m_dataset) >= 0 && closed;
    if (m_file >= 0)
        closed = H5Fclose(m_file) >= 0 && closed;
    m_dataspace = m_dataset = m_file = -1;
    return closed;
}

void MDAExportHDF5Action::failWith(const QString &reason)
{
    fail(tr("HDF5 Export Error"), reason);
}

#include "moc_mdaexporthdf5action.cpp"
