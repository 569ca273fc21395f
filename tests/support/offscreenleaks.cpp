// Qt 5's offscreen platform plugin never frees its screen and cursor (objects that only
// point at each other), so LeakSanitizer would fail every test that starts a QApplication.
// Qt's libraries have no frame pointers, so the recorded stacks end one frame above
// operator new: each of those first frames is listed. A leak of the program's own objects
// is still reported, since its stack starts in the program. Fontconfig's caches are only
// given back by the application object's destructor, which File, Exit skips.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QObject::QObject\n"
           "leak:libfontconfig.so\n";
}
