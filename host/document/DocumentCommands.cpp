/*
 * Registers all eight groups of document commands with the host by calling each doccmd registrar
 * once, every one sharing the same HostDocuments.
 */
#include "DocumentCommands.h"

#include "CommandSupport.h"

void registerDocumentCommands(HostDocuments& documents)
{
    doccmd::registerFileCommands(documents);
    doccmd::registerObjectCommands(documents);
    doccmd::registerAttributeCommands(documents);
    doccmd::registerLayerCommands(documents);
    doccmd::registerTableCommands(documents);
    doccmd::registerRenderMaterialCommands(documents);
    doccmd::registerBlockCommands(documents);
    doccmd::registerViewCommands(documents);
}
