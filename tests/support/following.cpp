/*
 * Builds the store, then the model on it, then both observers of that model.
 */
#include "following.h"

#include <QFile>

Following::Following(const QString &path)
    : db(QFile::encodeName(path).constData(), false),
      model(&db, nullptr),
      watched(&model),
      announced(&model)
{
}
