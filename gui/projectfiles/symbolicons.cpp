/*
 * Turns an index entry's type number into one of twelve pixmaps read from the Qt resources. The
 * pixmaps sit in one shared vector that the first lookup fills. The switch in the lookup picks a
 * position in that vector, so the enumerators and the resource list must keep the same order.
 */
#include "gui/projectfiles/symbolicons.h"

#include "gui/projectfiles/projectfilesicons.h"
#include "protocol/indexentry.h"

#include <QDebug>
#include <QVector>

namespace {

// Each value is an index into the vector of symbolPictures(): LabelPicture is 7, and label.png is
// the eighth resource. A new picture needs its enumerator and its resource at the same place in
// both lists.
enum SymbolPicture {
    FunctionPicture,
    ClassPicture,
    StructPicture,
    TypePicture,
    EnumPicture,
    TypedefPicture,
    ProgramPicture,
    LabelPicture,
    ModulePicture,
    NamespacePicture,
    DefinePicture,
    OtherPicture,
};

const QVector<QPixmap> &symbolPictures()
{
    // Loaded on the first call and kept for the life of the process.
    static const QVector<QPixmap> *pictures = [] {
        // Runs once, before the first pixmap is read, as part of initialising the static pointer.
        initProjectFilesIcons();
        static const char *const resources[] = {
            ":/symbols/function.png", ":/symbols/class.png",  ":/symbols/struct.png",    ":/symbols/type.png",
            ":/symbols/enum.png",     ":/symbols/typedef.png", ":/symbols/program.png",  ":/symbols/label.png",
            ":/symbols/module.png",   ":/symbols/namespace.png", ":/symbols/define.png", ":/symbols/other.png",
        };
        // Never deleted, so no pixmap is destroyed during static destruction, when the application
        // object may already be gone.
        auto *loaded = new QVector<QPixmap>;
        // A resource that cannot be read still adds a null pixmap, so later positions do not
        // shift.
        for (const char *resource : resources)
            loaded->append(QPixmap(QString::fromLatin1(resource)));
        return loaded;
    }();
    return *pictures;
}

} // namespace

QPixmap SymbolIcons::icon(int symbolType)
{
    const QVector<QPixmap> &pictures = symbolPictures();
    switch (symbolType) {
    case IndexEntry::Function:
    case IndexEntry::Subroutine: return pictures.at(FunctionPicture);
    case IndexEntry::Class: return pictures.at(ClassPicture);
    case IndexEntry::Struct: return pictures.at(StructPicture);
    case IndexEntry::TypeName: return pictures.at(TypePicture);
    case IndexEntry::Enum: return pictures.at(EnumPicture);
    case IndexEntry::Typedef: return pictures.at(TypedefPicture);
    case IndexEntry::Program: return pictures.at(ProgramPicture);
    case IndexEntry::Label: return pictures.at(LabelPicture);
    case IndexEntry::Module: return pictures.at(ModulePicture);
    case IndexEntry::Namespace: return pictures.at(NamespacePicture);
    case IndexEntry::Macro: return pictures.at(DefinePicture);
    // Named here so that they take the general picture without reaching the debug message below.
    case IndexEntry::Variable:
    case IndexEntry::Member:
    case IndexEntry::Property:
    case IndexEntry::Import:
    case IndexEntry::DebuggerExpression:
    case IndexEntry::Unknown: return pictures.at(OtherPicture);
    default: break;
    }
    qDebug("SymbolIcons: symbol type without icon: %s",
           IndexEntry::typeToString(IndexEntry::Type(symbolType)).toLocal8Bit().constData());
    return pictures.at(OtherPicture);
}
