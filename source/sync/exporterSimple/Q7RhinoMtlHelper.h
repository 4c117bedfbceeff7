// Where the scene walkers and the mesh sender get the material of a mesh that resolved none.
#pragma once

class CRhinoDoc;
class CRhRdkMaterial;

class Q7RhinoMtlHelper {
public:
    explicit Q7RhinoMtlHelper(CRhinoDoc* document) : doc(document) {}
    virtual ~Q7RhinoMtlHelper();

    // Null here; subclasses answer with a document's material. Read-only on the document, so
    // callable from the executor's workers.
    virtual const CRhRdkMaterial* getDefaultMaterial();

    CRhinoDoc* doc;
};
