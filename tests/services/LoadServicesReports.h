#ifndef LoadServicesReports_h
#define LoadServicesReports_h

// The report lines that QOR2DLLoadServices writes, whole, as the build
// records its source file.

#define SERVICES_FILE "Brenframe/Brenmod.m/src/QOR2DLLoadServices.cpp"
// `kindAndMessage` from the kind to the message, `line` padded to four as
// printed.
#define SERVICES_REPORT(kindAndMessage, line) \
  ">> ASSERTION FAILED " kindAndMessage " [File: " SERVICES_FILE ":" line "].<<\n"

// Get2DLAppliContFromCompound: null compound container, null out-parameter.
inline constexpr char kReportCompoundNull[] = SERVICES_REPORT("ON POINTER : ", " 128");
inline constexpr char kReportCompoundNullOut[] = SERVICES_REPORT("ON POINTER : ", " 129");
// Get2DLContFromApplicativeContext: no QORISpecObject, no owning container,
// owner not a QORIAscendant, no compound container.
inline constexpr char kReportContextNotSpecObject[] =
    SERVICES_REPORT("ON POINTER : NULL handler", "  92");
inline constexpr char kReportContextNoOwner[] =
    SERVICES_REPORT("ON POINTER : NULL handler", "  94");
inline constexpr char kReportContextNotAscendant[] =
    SERVICES_REPORT("ON POINTER : NULL handler", "  98");
inline constexpr char kReportContextNoCompound[] =
    SERVICES_REPORT("ON POINTER : NULL handler", " 101");
// Is2DLContLoaded: null context, no QORISpecObject, owner not a part container.
inline constexpr char kReportLoadStateNull[] = SERVICES_REPORT("ON POINTER : ", "  46");
inline constexpr char kReportLoadStateNotSpecObject[] =
    SERVICES_REPORT("ON POINTER : NULL handler", "  50");
inline constexpr char kReportLoadStateNotInPart[] =
    SERVICES_REPORT(": context is not in QORPrtCont", "  54");

#undef SERVICES_REPORT
#undef SERVICES_FILE

#endif
