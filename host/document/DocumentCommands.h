// The host commands that open, save and edit documents (docs/rhinohost.md lists them). Objects,
// layers, groups, definitions, materials, mappings and views are named by id, by name, or where
// the table has indices, by index.
#pragma once

class HostDocuments;

void registerDocumentCommands(HostDocuments& documents);
