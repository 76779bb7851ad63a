// The file names the transformation dialog proposes for a world file or a report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The world-file extension that GDAL and QGIS look for beside this image: ".tfw" for .tif and
// .tiff, ".pgw" for .png, ".jgw" for .jpg and .jpeg, ".bpw" for .bmp, ".gfw" for .gif, otherwise
// ".wld"; in capitals when the image's extension is.
std::string worldFileExtension(std::string_view imageFileName);

// Every world-file extension, in the order a reader looks for them beside this image: its own
// (as above), then ".wld" and ".tfw" (what earlier versions wrote beside every raster), then the
// other rasters' ones; each once, in capitals when the image's extension is.
std::vector<std::string> worldFileExtensions(std::string_view imageFileName);

// The image's file name (Latin-1, as its definition holds it) with the extension of its last
// part replaced by extension, as a file-system name (UTF-8); without a "." the name unchanged,
// and empty without a name. A relative name is taken beside the drawing (drawingFolder, UTF-8,
// ending in "/"; empty for none), a Windows path (C:\Karten\blatt12.tif) by its last part beside
// the drawing. A character that Latin-1 lacks arrives as "\U+XXXX", which is decoded, or as "?":
// then the one file in that folder whose name reads so is taken by its real name.
std::string defaultFileName(std::string_view imageFileName, std::string_view drawingFolder,
                            std::string_view extension);
