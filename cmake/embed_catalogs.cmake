# Writes OUTPUT, a C++ source holding the compiled catalog of each language of
# LANGUAGES (LOCALE_DIR/LANG/LC_MESSAGES/quillbay.mo) as bytes, so that the
# Windows program carries its languages inside itself:
#   cmake -DOUTPUT=... -DLOCALE_DIR=... -DLANGUAGES=de,fr -P embed_catalogs.cmake
set(source "// Made by cmake/embed_catalogs.cmake from the compiled catalogs; do not edit.\n")
string(APPEND source "#include \"platform/win32/built_in_catalogs.h\"\n\nnamespace qb {\n\nnamespace {\n\n")
set(entries "")
string(REPLACE "," ";" LANGUAGES "${LANGUAGES}")
foreach(language ${LANGUAGES})
  file(READ ${LOCALE_DIR}/${language}/LC_MESSAGES/quillbay.mo bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(MAKE_C_IDENTIFIER "catalog_${language}" name)
  string(APPEND source "const unsigned char ${name}[] = {${bytes}};\n\n")
  string(APPEND entries "      {\"${language}\", {reinterpret_cast<const char*>(${name}), sizeof ${name}}},\n")
endforeach()
string(APPEND source "} // namespace\n\nstd::span<const BuiltInCatalog> builtInCatalogs() {\n")
string(APPEND source "  static const BuiltInCatalog catalogs[] = {\n${entries}  };\n  return catalogs;\n}\n\n")
string(APPEND source "} // namespace qb\n")
file(WRITE ${OUTPUT}.new "${source}")
# Left alone when unchanged, so that nothing is compiled again for nothing.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
