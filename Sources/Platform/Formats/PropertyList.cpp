/*
 * Converts property lists, binary or XML, to and from QVariant trees. Reading goes from file to
 * bytes to a libplist node tree, which toVariant copies recursively into Qt values; writing runs
 * the other way through fromVariant and serialize. The libplist tree lives only within a single
 * parse or serialize call, so what callers receive never points into it. Reading reports bad
 * content as an empty optional, while writeFile throws.
 */
#include "Platform/Formats/PropertyList.h"

#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <limits>
#include <memory>

namespace Platform::PropertyList {
namespace {

// Seconds between the Unix epoch and the property-list epoch (2001-01-01).
constexpr qint64 kPlistEpochOffset = 978307200;

// Frees a whole tree from its root. Only roots belong in a PlistPtr, since child nodes are owned
// by their parent.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

// Copies a node and all below it. The root has depth 0, so a node at depth 513 becomes an invalid
// variant instead of recursing further; in an array it still takes its place, so later indexes
// don't shift.
QVariant toVariant(plist_t node, int depth)
{
    if (!node || depth > 512)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        // The cast gives the variant the Bool type, which fromVariant needs to write a boolean
        // again.
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // libplist 2.2 keeps negative integers as their two's complement in a uint node.
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        char *text = nullptr;
        plist_get_string_val(node, &text);
        const QString result = QString::fromUtf8(text ? text : "");
        free(text);
        return result;
    }
    case PLIST_DATA: {
        char *bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // Built from the length, since data may contain zero bytes, and copied before the buffer
        // is freed.
        const QByteArray result(bytes, qsizetype(length));
        free(bytes);
        return result;
    }
    case PLIST_DATE: {
        int32_t seconds = 0, micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // Widening to 64 bits comes before the multiplication, which would overflow 32 bits. With
        // 0 seconds and 500000 micros this gives 978307200500 ms; anything finer than a
        // millisecond is dropped.
        return QDateTime::fromMSecsSinceEpoch((qint64(seconds) + kPlistEpochOffset) * 1000 + micros / 1000,
                                              Qt::UTC);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i)
            list.append(toVariant(plist_array_get_item(node, i), depth + 1));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A null key marks the end of the dictionary. Each key is a copy to free here, whereas
            // the value still belongs to the tree.
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), toVariant(value, depth + 1));
            free(key);
        }
        free(it);
        return map;
    }
    default:
        return {};
    }
}

// Builds a new tree that the caller must free. Containers take ownership of the children added to
// them, so freeing the root is enough.
plist_t fromVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    // A negative number wraps: -1 is stored as 2^64 - 1, which toVariant casts back to -1.
    case QMetaType::ULongLong: return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 msecs = value.toDateTime().toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
        // Splits milliseconds into whole seconds and microseconds: 1500 ms after the plist epoch
        // becomes 1 and 500000.
        return plist_new_date(int32_t(msecs / 1000), int32_t((msecs % 1000) * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList())
            plist_array_append_item(array, fromVariant(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), fromVariant(it.value()));
        return dict;
    }
    // Other types are written as their text, so an invalid variant becomes an empty string.
    default: return plist_new_string(value.toString().toUtf8().constData());
    }
}

} // namespace

std::optional<QVariant> parse(const QByteArray &bytes)
{
    // The upper bound also keeps the casts to uint32_t below from cutting the size short.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    if (plist_is_binary(bytes.constData(), uint32_t(bytes.size())))
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    else
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    PlistPtr owner(root);
    // The result may hold an invalid variant, when the root is of a type toVariant doesn't handle.
    return toVariant(root, 0);
}

std::optional<QVariant> readFile(const QString &path)
{
    try {
        return parse(readRegularFile(path, fileSizeLimit));
    } catch (const FileError &error) {
        // An error carrying a system error number counts as no value, just like unparsable
        // content; one with number 0 is passed on to the caller.
        if (error.errorNumber() != 0)
            return std::nullopt;
        throw;
    }
}

std::optional<QVariantMap> readDictionary(const QString &path)
{
    const std::optional<QVariant> value = readFile(path);
    // An empty dictionary passes this test and gives an empty map, distinct from no value.
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

QByteArray serialize(const QVariant &value, Format format)
{
    PlistPtr root(fromVariant(value));
    // Stays null if libplist produces nothing, which makes the result empty; writeFile takes that
    // as failure.
    char *bytes = nullptr;
    uint32_t length = 0;
    if (format == Format::Xml)
        plist_to_xml(root.get(), &bytes, &length);
    else
        plist_to_bin(root.get(), &bytes, &length);
    const QByteArray result(bytes, qsizetype(length));
    free(bytes);
    return result;
}

void writeFile(const QString &path, const QVariant &value, Format format, Durability durability)
{
    const QByteArray bytes = serialize(value, format);
    // Checked before the path is touched, so a failed conversion leaves an existing file as it
    // was.
    if (bytes.isEmpty())
        throw FileError(path, QFileDevice::WriteError, QStringLiteral("Could not serialize the property list"));
    writeFileAtomically(path, bytes, Access::shared, durability);
}

} // namespace Platform::PropertyList
