// The built-in English texts. Keys and texts are the program's own; "\r" is a line break
// inside a text, and leading and trailing blanks belong to it.

#include "core/messages.h"

namespace quenby {

namespace {

    // clang-format off
    constexpr MessageEntry kEnglish[] = {
        { "ACTIVATED_LEG", "Activated" },
        { "ACTIVITY_SAVED1",
            "At least one Activity was saved during the preceding MSTS session.\r"
            "\r"
            "MSTS sometimes fails to restart a saved Activity if the Scenario which is active\r"
            "when the Activity is restarted is not the same as the Scenario which was active\r"
            "when the Activity was saved.\r" },
        { "ACTIVITY_SAVED2",
            "\r"
            "Do you want to save the current Scenario?\r"
            "(if you have not already saved it before)" },
        { "ADDREMOVE_ADD_HINT", "Add the selected item(s)to the Current List|" },
        { "ADDREMOVE_ADD_LEG", "Add to List" },
        { "ADDREMOVE_REMOVE_HINT", "Remove the selected item(s) from the Current List|" },
        { "ADDREMOVE_REMOVE_LEG", "Remove from List" },
        { "ADD_DUPL_EXPLORE_MODE_CONSIST_TAG1", "The" },
        { "ADD_DUPL_EXPLORE_MODE_CONSIST_TAG2", "' already exists in '" },
        { "ADD_DUPL_EXPLORE_MODE_CONSIST_TAG3",
            "'\r"
            "the insert will be ignored!\r"
            "\r"
            "Do you want to see this message again if there are other duplicates? (Yes/No)\r"
            "(Cancel will stop all inserts)" },
        { "ALL_LOCOMOTIVES_ACTION_STRINGS",
            "All Locos\r"
            "Explore Mode Locos\r"
            "Route Expl. Mode Locos\r"
            "Used in Route Locos" },
        { "ALL_LOCOMOTIVES_HINT",
            "Choose which locomotives are displayed.\r"
            "\r"
            "All Locos - Locomotives from all driveable Consists.\r"
            "Explore Mode Locos - Locomotives from the Global + Route's Explore Mode Consists\r"
            "Route Expl. Mode Locos - Locomotives from the Route's Explore Mode Consists\r"
            "Used in Route Locos - Locomotives used in the Route's Activities.|" },
        { "ALREADY_RUNNING_ERR_LEG", "is already running" },
        { "ARE_YOU_SURE_TAG", "Are you sure you want to continue?" },
        { "BAD_REGISTRY_DELETE_LEG1", "System Error: Unexpected Registry delete failure.\r" },
        { "BAD_REGISTRY_LINK_LOOP",
            "\r\rThe Registry file is a symbolic link whose links lead round in a circle." },
        { "BAD_REGISTRY_LINK_MISSING", "', which does not exist." },
        { "BAD_REGISTRY_LINK_NOT_FILE", "', which is not a file." },
        { "BAD_REGISTRY_LINK_TO", "\r\rThe Registry file is a symbolic link to '" },
        { "BAD_REGISTRY_READ_LEG1", "System Error: Unexpected Registry read failure.\r" },
        { "BAD_REGISTRY_READ_LEG2",
            "Quenby cannot continue.\r"
            "Check that your account has the necessary\r"
            "permissions to read the Registry file '" },
        { "BAD_REGISTRY_READ_LEG3", "'.\r\rKey: '" },
        { "BAD_REGISTRY_WRITE_LEG1", "System Error: Unexpected Registry write failure.\r" },
        { "BAD_REGISTRY_WRITE_LEG2",
            "Quenby cannot continue.\r"
            "Check that your account has the necessary\r"
            "permissions to write to the Registry.\r"
            "\r"
            "Key: '" },
        { "CAPTION_TEXT_CHANGED", "Changed" },
        { "CAPTION_TEXT_EVERYTHING_UNSTORED", "Everything Unstored" },
        { "CAPTION_TEXT_NEW", "New" },
        { "CAPTION_TEXT_SYNCHRONISED", "Synchronised" },
        { "CB_PARAMS_DESC_TEXT", "Enter the location of the ConBuilder program on your computer." },
        { "CB_PARAMS_PROGNAME", "ConBuilder (ConBuilder.EXE)" },
        { "CHANGED_MSTS",
            "Quenby has detected that the MSTS folder location\r"
            "has been changed and there are still items in store!\r"
            "\r"
            "If these items are restored to the current MSTS folder\r"
            "it is likely that the MSTS configuration will be damaged." },
        { "CHECKATTR_ERROR1",
            "The following file/folder has a R/O System or Hidden attribute set" },
        { "CHECKATTR_ERROR2",
            "\r"
            "File/Path: '" },
        { "CHECKATTR_ERROR3",
            "Folder/Files were found with R-O, System, or Hidden attributes set\r"
            "This will prevent Quenby from working\r"
            "and if Quenby is used before these attributes\r"
            "are changed, your MSTS installation could be damaged" },
        { "CONFIRM_FILE_MOVE1A", "The file '" },
        { "CONFIRM_FILE_MOVE1C", "' already exists." },
        { "CONFIRM_FILE_MOVE2A", "Would you like to replace the existing older file" },
        { "CONFIRM_FILE_MOVE2B", "Would you like to keep the existing newer file" },
        { "CONFIRM_FILE_MOVE3", "size:" },
        { "CONFIRM_FILE_MOVE4", "modified:" },
        { "CONFIRM_FILE_MOVE5A", "with this  newer one?" },
        { "CONFIRM_FILE_MOVE5B", "or replace it with this older one?" },
        { "CONFIRM_FILE_MOVE6", "(The file contents are the same)" },
        { "CONFIRM_UNINSTALL1", "Are you sure you want to uninstall Quenby?" },
        { "CONFIRM_UNINSTALL2", "You cannot Choose Uninstall until Everything has been Unstored!" },
        { "CONFIRM_UNINSTALL3",
            "There are still files present in your Quenby folders.\r"
            "The Uninstall will terminate without making any changes." },
        { "CONSISTS_AVAILABLE_TAG", "Consists Available" },
        { "CONSISTS_SELECTED_TAG", "Consists Selected" },
        { "CONSIST_FILTER_HINT",
            "Mark checkbox(es) to restrict the Consist list to items of the type(s) selected.|" },
        { "CONSIST_NAME_FILTER_HINT",
            "Enter all or part of a Consist Name to restrict any Consists displayed\r"
            "in the Consist list" },
        { "CONSIST_NAMES_NO_STOCK", "The following Consist names no stock, nothing was moved" },
        { "CONSIST_POWER_FILTER_HINT",
            "Mark checkbox(es) to restrict any Consists displayed\r"
            "in the Consist list (which have locomotives)\r"
            "to those with locomotives of the the type(s) selected.|" },
        { "CONVERTING", "Converting" },
        { "COPY_ERROR", "Error in Copy Process" },
        { "CREATE_DIR_FAILED_LEG2", "' could not be created." },
        { "CREATE_DIR_LEG1", "The folder '" },
        { "CREATE_DIR_LEG2", "' does not exist. Do you want to create it?" },
        { "CURRENT_AVAILABLE_TAG", "Current List" },
        { "DATA_FILE_DELETE_ERROR", "The file specified below could not be deleted. It keeps its previous content" },
        { "DATA_FILE_READ_ERROR", "The file specified below could not be read. Quenby will leave it unchanged" },
        { "DATA_FILE_WRITE_ERROR", "The file specified below could not be written. It keeps its previous content" },
        { "DEACTIVATED_LEG", "DeActivated" },
        { "DEFAULT_ROUTE_NOT_FOUND1",
            "The following Default Route Folder was not found in this installation" },
        { "DEL_EXPLORE_MODE_CONSIST_TAG1", "The file for the" },
        { "DEL_EXPLORE_MODE_CONSIST_TAG2", "' in '" },
        { "DEL_EXPLORE_MODE_CONSIST_TAG3",
            "' cannot be found!\r"
            "\r"
            "Do you want to delete this entry from the Current" },
        { "DIFFERENT_CON_ENGINE_PARAM_LEG",
            "The definition of the locomotive in the Consist file is different to the "
            "specification in the Engine parameter in the locomotive file\r" },
        { "DIFFERENT_DRIVE",
            "The specified folder must be on the same drive as the drive for the MSTS Path" },
        { "DIFFERENT_PARAM_LEG1", "The following file contains a '" },
        { "DIFFERENT_PARAM_LEG2", "' parameter that is different to the file name\r" },
        { "DIFFICULTY_STRINGS",
            "Easy\r"
            "Medium\r"
            "Hard" },
        { "DIR_NOT_EMPTY_LEG1", "The folder '" },
        { "DIR_NOT_EMPTY_LEG2", "' is NOT empty. It cannot be used by Quenby" },
        { "DIR_NOT_EMPTY_LEG3",
            "The program will use the existing Quenby data found in the folder '" },
        { "DO_NOT_ALLOWED_TAG1", "There are NO Routes or Activities left 'In Use'.\r" },
        { "DO_NOT_ALLOWED_TAG1A", "MSTS will not run with this configuration." },
        { "DO_NOT_ALLOWED_TAG1B",
            "MSTS will not display this Route in the Route & Activity Selection screen." },
        { "DO_NOT_ALLOWED_TAG1_1", "There are NO Paths left 'In Use'.\r" },
        { "DO_NOT_ALLOWED_TAG1_2", "There is NO driveable Path left 'In Use' for this Route.\r" },
        { "DO_NOT_ALLOWED_TAG2",
            "There are Routes in 'In Use', but there are no Activities 'In Use'\r" },
        { "DO_NOT_ALLOWED_TAG4",
            "The Drive specified for the Quenby Storage Folder\r"
            " is different to the drive specified for MSTS Folders\r"
            "The process cannot continue" },
        { "DO_NOT_ALLOWED_TAG6",
            "There are no Routes set to 'In Use\r"
            "There must be at least one Route set to 'In Use'\r"
            "to use the Unstore function\r"
            "The Routes set to 'In Use' will be those to be Unstored" },
        { "DRIVEABLE_NO_CABVIEW",
            "The following Consist will cause a problem if selected in MSTS because the leading "
            "locomotive .ENG file has no cabview" },
        { "EASY_EDITLIST_MULTIPLE_LIST_ERROR",
            "Multiple Consist lists are in operation for this Route\r"
            "(or for Global Settings)\r"
            "\r"
            "Multiple lists can only be edited using Quenby Classic" },
        { "EASY_ERRORS",
            "\r"
            "\r"
            "For details of the error(s) choose No and see the Information pane\r"
            "in Classic Quenby" },
        { "EDITOR_PARAMS_DESC_TEXT",
            "Enter the location of the Editor program on your computer that you want to use to "
            "edit MSTS files, and any command line parameters used to launch the Editor." },
        { "EDITOR_PARAMS_PROGNAME", "Editor" },
        { "EDIT_EXPLORE_MODE_CONSIST_LIST_TAG", "Edit the Explore Mode Consist list for" },
        { "EDIT_GLOBAL_SETTINGS_TAG",
            "Edit\r"
            "(Global Settings)" },
        { "EDIT_LEG", "Edit" },
        { "EDIT_SELECTED_ROUTE_TAG",
            "Edit\r"
            "(Selected Route)" },
        { "EDIT_THIS_ROUTE_TAG", "this Route" },
        { "ENGINE_NAME_FILTER_HINT",
            "Enter all or part of a Locomotive Name to restrict any Consists\r"
            "displayed in the Consist list (which have locomotives)\r" },
        { "ERRORS_FILE_WRITE_ERROR",
            "The error list could not be written to the file '" },
        { "ERRORS_FILE_WRITE_ERROR2",
            "'\r"
            "Nothing has been moved." },
        { "ERROR_BAD_FORMAT_LEG",
            "The .exe file is invalid (non-Win32® .exe or error in .exe image)." },
        { "ERROR_FILE_NOT_FOUND_LEG", "The specified file was not found." },
        { "ERROR_LEG", "Error" },
        { "ERROR_PATH_NOT_FOUND_LEG", "The specified path was not found." },
        { "EXISTING_QUENBY_KEY_LEG",
            "Please choose the new folder to be used as the storage folder for Quenby, then "
            "click the OK button." },
        { "EXPLMAINTCONSISTSTOCK_LBL_MAINT", "Maint. Mode Consists/Stock" },
        { "EXPLMAINTCONSISTSTOCK_LBL_MAINT_CONS", "Maintenance Mode Consists" },
        { "EXPLMAINTCONSISTSTOCK_LBL_MAINT_STOCK", "Maintenance Mode Stock" },
        { "EXPLMAINTCONSISTSTOCK_LBL_SIM", "Explore Mode Consists" },
        { "EXPLMAINTPATH_LBL_MAINT", "Maintenance Mode Paths" },
        { "EXPLMAINTPATH_LBL_SIM", "Explore Mode Paths" },
        { "EXPLORE_ACTIVITY_BRIEFING1",
            "This is a Transient Quenby Explore Activity which allows you to explore the route "
            "with the Loose Consists and AI Traffic that you have chosen.\r"
            "\r"
            "PLEASE NOTE:\r"
            "Because of MSTS limitations :-\r"
            "1.After exiting from the Activity for any reason you cannot restart it by "
            "selecting it from the MSTS menu (IF YOU DO THIS MSTS WILL CRASH).\r"
            "2.This exploration can only be restarted from a saved version by exiting from MSTS "
            "and then restarting MSTS using the Quenby 'Reload saved QUENBY EXPLORE' facility. "
            "When MSTS has restarted, choose LOAD SAVED ACTIVITY and then choose " },
        { "EXPLORE_ACTIVITY_BRIEFING2",
            "3.AI traffic may or may not behave as expected in a normal activity.\r"
            "\r"
            "For further details see the Quenby manual." },
        { "EXPLORE_ACTIVITY_CREATE_ERR",
            "Create Error\r"
            "\r" },
        { "EXPLORE_ACTIVITY_DESCRIPTION", "Transient Quenby Explore Activity" },
        { "EXPLORE_ACTIVITY_NAME", "QUENBY EXPLORE" },
        { "EXPLORE_LOAD_REMINDER",
            "Reminder:\r"
            "This process is reloading a saved Explore session\r"
            "\r"
            "Load Saved Activity '" },
        { "EXPLORE_LOAD_STRINGS",
            "Additionally from the Activity :-\r"
            "Reload saved QUENBY EXPLORE" },
        { "FILE_TAG", " \"File:" },
        { "FOLDER_CHECK_NOTHING_MOVED",
            "\r"
            "\r"
            "Nothing has been moved." },
        { "FOLDER_NOT_FULL_PATH", "' is not a full folder path." },
        { "FOLDER_TAG", "Folder:" },
        { "GENERAL_NOT_FOUND0",
            "information in the following file was not found\r"
            "or the file itself was not found" },
        { "GENERAL_NOT_FOUND1", "The following File was not found" },
        { "GENERAL_NOT_FOUND2",
            "\r"
            "Folder: '" },
        { "GENERAL_NOT_FOUND3",
            "\r"
            "File: '" },
        { "GENERAL_NOT_FOUND4",
            "\r"
            "Desc: '" },
        { "GENERAL_NOT_FOUND5",
            "\r"
            "Needed for: '" },
        { "GENERAL_NOT_FOUND6", "was not found" },
        { "GEN_PROG_CAPTION1", "Set the" },
        { "GEN_PROG_CAPTION2", "Launch Parameters" },
        { "GEN_PROG_OPEN_TITLE1", "Choose the" },
        { "GEN_PROG_OPEN_TITLE2", "Launch Executable" },
        { "GEN_PROG_PARAM_HINT1",
            "Enter any additional command line parameters used to start the" },
        { "GEN_PROG_PARAM_HINT2", "program|" },
        { "GEN_PROG_PATH_HINT1", "Enter the full path to the" },
        { "GEN_PROG_PATH_HINT2",
            "program (Click on the folder icon to open a dialog to navigate to the file)|" },
        { "INVALID_FILENAME", "The specified folder/file name is invalid" },
        { "INVALID_LOT_NUMBER",
            "The Lot Number specified is invalid\r"
            "If the Lot Number is numeric, it must be an existing Quenby Lot Number\r"
            "If you wish to specify your own Lot Number it must begin with\r"
            "an alphabetic character" },
        { "INVALID_MASK_LEG",
            "The following filter is invalid. It will be ignored in the search.\r"
            "\r"
            "Filter:-" },
        { "INVALID_PATHID", "The specified PathID is invalid" },
        { "INVALID_PLAYER_PATH", "Invalid Player Path\r" },
        { "INVALID_QBS_CONTINUE",
            "\r"
            "\r"
            "Quenby will create a new file" },
        { "INVALID_QBS_FILE", "The file specified below is invalid, or is not a QUENBY file" },
        { "INVALID_QBS_FOLDER", "The folder specified cannot be used to save Scenario files" },
        { "IN_ERROR_LEG", "In Error/Warning" },
        { "LAUNCH_RUNNER_MISSING_LEG1",
            "The program cannot be started: the program that runs Windows programs was not "
            "found:" },
        { "LAUNCH_RUNNER_MISSING_LEG2",
            "Install it, or name the program that runs Windows programs in the setting" },
        { "LAUNCH_TOO_LONG_LEG",
            "The program cannot be started: its path or its parameters are too long." },
        { "LISTEDIT_POPUP_EDIT_LOT_CAPTION", "Edit &Lot Number" },
        { "LISTEDIT_POPUP_EDIT_LOT_HINT", "|Change the Lot Number on the selected item(s)" },
        { "LISTEDIT_POPUP_IMMEDIATE_EDIT_CAPTION", "&Edit" },
        { "LISTEDIT_POPUP_IMMEDIATE_EDIT_HINT",
            "|Unstore the selected item and open in the chosen editor" },
        { "LISTEDIT_POPUP_IMMEDIATE_UNSTORE_CAPTION", "&Immediate Unstore" },
        { "LISTEDIT_POPUP_IMMEDIATE_UNSTORE_HINT", "|Unstore the selected item(s) now" },
        { "LISTEDIT_POPUP_LOAD_CB_CAPTION", "Start &ConBuilder" },
        { "LISTEDIT_POPUP_LOAD_CB_HINT", "|Unstore the selected item(s) and start ConBuilder" },
        { "LIST_LEG", "List" },
        { "LIST_NAME_EDIT_CAPTION", "Edit List Name" },
        { "LIST_NAME_EDIT_HINT", "Change the Name of the Current list|" },
        { "LIST_NAME_EDIT_PROMPT",
            "Enter the new name for the Current List\r"
            "\r"
            "(This name will only be visible when multiple lists are in use)\r" },
        { "LOAD_AI_PATH_ERROR_NOTIFY_LEG",
            "This will cause AI Traffic to be missing when starting or reloading an Activity" },
        { "LOAD_CON_ERROR_NOTIFY_LEG",
            "This will stop the Consist from appearing in the MSTS Explore selection list" },
        { "LOAD_ERROR_NOTIFY_LEG1", "This will cause MSTS errors when starting an Activity" },
        { "LOAD_ERROR_NOTIFY_LEG2", "or starting an Explore" },
        { "LOCOMOTIVE_NAME_TAG", "Locomotive Name" },
        { "LOT_NUMBER_FILTER_HINT",
            "Enter all or part of a Lot Number to restrict any items\r"
            "displayed in the Available list\r" },
        { "MAINT_LABEL_HINT",
            "The current settings are NOT suitable for editing the MSTS configuration" },
        { "MAINT_UNSTORED", "[Maint. Prepared]" },
        { "MAINT_UNSTORED_ALL_CONSISTS", "[Maint. Prepared (All Consists)]" },
        { "MAINT_UNSTORED_ALL_STOCK", "[Maint. Prepared (All Stock)]" },
        { "MAX_UNSTORE_ITERATIONS_LEG",
            "The search for the Activities and Services that use the wanted Paths and Services\r"
            "stopped after the number of rounds set by 'Max Unstore Iterations'\r"
            "while new Activities were still being found.\r"
            "The MSTS folder may lack some of the items that the Route needs." },
        { "MOVETHING_ERROR1", "There was an error in moving" },
        { "MOVETHING_ERROR10",
            "\r"
            "Unable to remove (duplicate) input file" },
        { "MOVETHING_ERROR11",
            "\r"
            "Unable to find the file" },
        { "MOVETHING_ERROR12",
            "\r"
            "Program Error: Invalid calling parameter" },
        { "MOVETHING_ERROR13",
            "\r"
            "Program Error: Attempting move to the same file" },
        { "MOVETHING_ERROR14",
            "\r"
            "The MSTS folder or the Quenby Storage Folder is not an existing full path" },
        { "MOVETHING_ERROR15",
            "\r"
            "The path lies outside the MSTS folder and the Quenby Storage Folder" },
        { "MOVETHING_ERROR16",
            "\r"
            "Two files there have names that differ only in letter case" },
        { "MOVETHING_ERROR17",
            "\r"
            "Unable to move a symbolic link" },
        { "MOVETHING_ERROR2",
            "\r"
            "From Path: '" },
        { "MOVETHING_ERROR3",
            "\r"
            "To Path: '" },
        { "MOVETHING_ERROR4",
            "Quenby has been waiting for access to a file for 10 seconds\r"
            "Do you want Quenby to try again?" },
        { "MOVETHING_ERROR5",
            "\r"
            "Unable to unset R-O Attribute" },
        { "MOVETHING_ERROR6",
            "\r"
            "Unable to remove input folder" },
        { "MOVETHING_ERROR7",
            "\r"
            "Unable to rename file" },
        { "MOVETHING_ERROR8",
            "\r"
            "Unable to remove input file" },
        { "MOVETHING_ERROR9",
            "\r"
            "Unable to remove output file" },
        { "MOVE_DIR_LEG1", "The storage folder will be moved from '" },
        { "MOVE_DIR_LEG2", "' to '" },
        { "MOVE_DIR_LEG3", "' Do you want to move it?" },
        { "MOVE_ERRORS",
            "\r"
            "\r"
            "Warning: At least one error occurred during the Move Process.\r"
            "See the Quenby manual for suggestions on how to proceed." },
        { "MSTS_DEFAULT_ROUTES", "MSTS Default Routes" },
        { "MSTS_EXE_PATH_NOT_SET_LEG",
            "Quenby is unable to autorun this Scenario\r"
            "because the MSTS executable path has not been set" },
        { "MSTS_FOLDER_AUTOMATIC_TAG", "(Automatic)" },
        { "MSTS_FOLDER_CHECK1", "The MSTS folder '" },
        { "MSTS_FOLDER_FIXED_TAG", "(Fixed)" },
        { "MSTS_FOLDER_MOVED0", "The MSTS folder you specified '" },
        { "MSTS_FOLDER_MOVED1", "The MSTS folder specified by the MSTS Registry settings '" },
        { "MSTS_FOLDER_MOVED3",
            "\r"
            "\r"
            "This problem may be caused by corruption in the MSTS Registry settings,\r"
            "or the MSTS folder may have been moved incorrectly." },
        { "MSTS_FOLDER_UNREADABLE", "Quenby cannot look at the MSTS folder '" },
        { "MSTS_PARAMS_DESC_TEXT",
            "Enter the location of the MSTS program on your computer, and any command line "
            "parameters used to launch MSTS." },
        { "MSTS_PARAMS_PROGNAME", "MSTS (TRAIN.EXE)" },
        { "NAME_FILTER_HINT2",
            "to those which match the entry\r"
            "Wildcards are allowed e.g. *gwr*|" },
        { "NEW_LIST_LEG", "New List" },
        { "NEW_QUENBY_KEY_LEG",
            "No folder has been assigned yet as the storage folder for Quenby. Please choose a "
            "folder (or accept the default value), then click the OK button." },
        { "NOT_ALLOWED_PATH_LEG1",
            "The Fixed Objects selected must be within the folders\r"
            "'" },
        { "NOT_ALLOWED_PATH_LEG2",
            "'\r"
            "or '" },
        { "NO_CABVIEW_TAG", "No CabView" },
        { "NO_DEFAULT_WAG_LEG", "No MSTS DEFAULT.WAG file found in the MSTS folder '" },
        { "NO_EXCLUSIONS_ENTERED",
            "There are no Fixed Objects entered in Quenby. MSTS will not run properly without "
            "the Fixed Objects defined." },
        { "NO_MSTS_INSTALLED_LEG", "MSTS has not been installed on this system" },
        { "NO_MSTS_PATH_LEG", "No PATH has been defined for MSTS files on this system" },
        { "OLDER_ASV_FILE_FOUND",
            "The .ASV file for the following Activity is out of date\r"
            "The Activity .ASV file will not be used until\r"
            "it has been recreated\r"
            "If you wish you can delete the .ASV file" },
        { "OPEN_SCENARIO_TITLE_CHOOSE", "Choose Default Quenby Scenario" },
        { "OPEN_SCENARIO_TITLE_OPEN", "Open Quenby Scenario" },
        { "ORIGINAL_LIST_LEG", "Original List" },
        { "OUTSIDE_ROOT_LEG",
            "The following entry names a file outside its folder and will not be used" },
        { "OUT_OF_TAG", "out of" },
        { "PATHS_AVAILABLE_TAG", "Paths Available" },
        { "PATHS_SELECTED_TAG", "Paths Selected" },
        { "PATH_CANNOT_BE_IN_MSTS",
            "The Quenby Storage Folder cannot be\r"
            "contained within the MSTS folder structure" },
        { "PATH_FROM_FILTER_HINT",
            "Enter all or part of the Path start information to restrict any Paths displayed\r"
            "in the Path list" },
        { "PATH_INCLUDED_LEG",
            "The specified folder cannot be a subfolder of the existing Quenby storage folder" },
        { "PATH_TO_FILTER_HINT",
            "Enter all or part of the Path ending information to restrict any Paths displayed\r"
            "in the Path list" },
        { "PLEASE_WAIT", "Please Wait" },
        { "POWER_FILTER_HINT",
            "Mark checkbox(es) to restrict any locomotives displayed in the Stock Items list to "
            "locomotives of the the type(s) selected.|" },
        { "PROCESS_COMPLETED", "The Requested Processing is Completed" },
        { "QUENBY_DATA_FOLDER_NOT_MADE", "Quenby cannot create its data folder '" },
        { "QUENBY_FOLDER_MOVED1", "The registered Quenby folder '" },
        { "QUENBY_FOLDER_MOVED2", "' cannot be found." },
        { "QUENBY_FOLDER_MOVED3",
            "(It may have been moved outside of Quenby.) You must either close the program and "
            "restore the folder to its original position, or, request Quenby to reset the "
            "folder registration. Do you want to close the program?" },
        { "QUENBY_FOLDER_REPLACED",
            "' is not the folder that Quenby registered. (The drive that holds it may not be "
            "connected, or the folder may have been replaced outside of Quenby.)" },
        { "QUENBY_FOLDER_UNCONFIRMED",
            "' holds no Quenby data folder, so Quenby cannot tell whether it is the folder it "
            "registered. (The drive that holds it may not be connected.)" },
        { "QUENBY_FOLDER_UNREADABLE", "Quenby cannot look at its registered folder '" },
        { "QUERY_SCREEN_RESOLUTION",
            "The MSTS Editor requires the screen resolution to be 1024 * 768 or greater.\r"
            "Your current settings are not suitable.\r"
            "\r"
            "Do you want to change the screen resolution?" },
        { "RC_EXE_PATH_NOT_SET_LEG1",
            "Quenby is unable to launch Route Control because the\r"
            "Route Control executable path has not been set.\r"
            "\r" },
        { "RC_EXE_PATH_NOT_SET_LEG2",
            "Do you want to set the path for the Route Control executable now?" },
        { "RC_PARAMS_DESC_TEXT",
            "Enter the location of the Route Control program on your computer, and any command "
            "line parameters used to launch Route Control." },
        { "RC_PARAMS_PROGNAME", "Route Control" },
        { "RD_PARAMS_DESC_TEXT", "Enter the location of the RailDriver program on your computer." },
        { "RD_PARAMS_PROGNAME", "RailDriver (RDMgr.EXE)" },
        { "READ_FAILURE_FILE", "The following File could not be read" },
        { "READ_FAILURE_MOVES_STOPPED",
            "The Move Process was stopped: Quenby could not read a file or folder,\r"
            "so it cannot tell what is there. The items not yet moved stay where they are." },
        { "READ_FAILURE_PATH",
            "\r"
            "Path: '" },
        { "READ_FAILURE_REASON",
            "\r"
            "Reason: " },
        { "READ_FAILURE_STOP",
            "Nothing has been moved: Quenby could not read a file or folder\r"
            "that the Move Process depends on, so it cannot tell what is there." },
        { "READ_FAILURE_UNSTORE_EVERYTHING",
            "Not everything could be unstored: Quenby could not read a file or folder,\r"
            "so it cannot tell what is still stored. 'Everything Unstored' has not been recorded." },
        { "READ_REASON_ACCESS", "access is denied" },
        { "READ_REASON_IO", "an input or output error of the disk" },
        { "READ_REASON_LINK", "too many levels of symbolic links" },
        { "READ_REASON_OTHER", "a system error" },
        { "READ_REASON_SYSTEM_ERROR", "system error" },
        { "REBUILDING_CONSISTS_CACHE", "Rebuilding Consists cache" },
        { "REBUILDING_PATH_CACHE", "Rebuilding Path cache" },
        { "REBUILDING_STOCK_CACHE", "Rebuilding Stock Item cache" },
        { "RELOAD_ERROR_NOTIFY_LEG",
            "This will cause MSTS errors when reloading a saved Activity" },
        { "REPORT_ERROR_HEADER", "Error: - Item No." },
        { "REPORT_HEADER", "Report/Error/Warning List" },
        { "REPORT_REPORT_HEADER", "Report: - Item No." },
        { "REPORT_WARNING_HEADER", "Warning: - Item No." },
        { "RESET_QUENBY_FOLDER", "Do you want Quenby to reset the folder registration?" },
        { "RESTORE_FOLDERS_LEG1",
            "Quenby has found the following folders some of which\r"
            "may have been created by System Restore.\r"
            "\r" },
        { "RESTORE_FOLDERS_LEG2",
            "\r"
            "Quenby cannot continue until these folders have\r"
            "been investigated and either removed or renamed." },
        { "ROUTE_CONTROL_ERROR2", "ERROR: The Route '" },
        { "ROUTE_CONTROL_ERROR3",
            "' which is in the Route Control Route folder has some files stored by Quenby.\r"
            "\r"
            "It is NOT safe to Run Route Control in this situation.\r"
            "\r"
            "Before running Route Control, Unstore the Route using the Prepare function in "
            "Quenby Maintenance mode." },
        { "ROUTE_CONTROL_WARNING1",
            "WARNING: The files for the Route which was contained in the Route Control Route "
            "folder have been\r"
            "swapped out by Route Control, but there are still files for the Route stored in "
            "the Quenby\r"
            "storage folders.\r"
            "\r" },
        { "ROUTE_CONTROL_WARNING11",
            "Quenby cannot determine which Route had been stored in the Route Control folder.\r"
            "You need to find that out, and then swap that Route back in from Route Control.\r" },
        { "ROUTE_CONTROL_WARNING12",
            "You must then Unstore the Route using the Prepare function in Maintenance mode in "
            "Quenby.\r"
            "It will then be safe to packup and swap out the Route with Route Control.\r"
            "\r" },
        { "ROUTE_CONTROL_WARNING13",
            "Do not use Route Control for any other purpose until you have resolved this "
            "problem." },
        { "RR_PARAMS_DESC_TEXT",
            "Enter the location of the Route_Riter program on your computer." },
        { "RR_PARAMS_PROGNAME", "Route_Riter (Route_Riter.EXE)" },
        { "SAME_FOLDER", "The specified folder is the same as the existing folder" },
        { "SAVED_LEG", "Saved" },
        { "SAVE_QUERY_TAG", "Do you want to save the scenario changes you made" },
        { "SCENARIO_MODIFIED",
            "The Scenario just loaded has been modified during loading because\r"
            "either items in the Scenario no longer exist in the MSTS installation,\r"
            "items in the MSTS installation have been amended,\r"
            "or new items have been added to the MSTS installation" },
        { "SEARCH_NOT_FOUND1", "The search string '" },
        { "SEASONS_LEG_STRINGS",
            "Spring\r"
            "Summer\r"
            "Autumn\r"
            "Winter" },
        { "SELECT_MSTS_FOLDER_TAG1",
            "Do you want Quenby to automatically select\r"
            "the MSTS Folders Path from the existing MSTS Information?\r"
            "\r"
            "(You should only choose No if your system has multiple \r"
            "MSTS installations and you have read the Quenby manual first)" },
        { "SELECT_MSTS_FOLDER_TAG10",
            "You have changed the Drive for the MSTS folder\r"
            "CAUTION: You must ensure that the Quenby Storage Folder\r"
            "is placed on the same Drive." },
        { "SELECT_MSTS_FOLDER_TAG11", "The selected MSTS folder '" },
        { "SELECT_MSTS_FOLDER_TAG11A",
            "' is not valid.\r"
            "At least one of the MSTS files that are needed for a normal installation appears "
            "to be missing." },
        { "SELECT_MSTS_FOLDER_TAG12", "Select the folder in which to store viewer screenshots" },
        { "SELECT_MSTS_FOLDER_TAG2",
            "Select the folder which is the top of the structure MSTS will use to store its "
            "information" },
        { "SELECT_MSTS_FOLDER_TAG3",
            "You have cancelled the selection of the MSTS Folders location.\r" },
        { "SELECT_MSTS_FOLDER_TAG4",
            "You cannot Choose another MSTS folder until Everything has been Unstored!" },
        { "SELECT_MSTS_FOLDER_TAG5",
            "Warning: If you change the MSTS folder your Saved Scenarios and Explore Mode "
            "Consist settings\r"
            "may be incompatible with the new folder you select!\r"
            "\r" },
        { "SELECT_MSTS_FOLDER_TAG7", "(MSTS Folders Location)" },
        { "SELECT_MSTS_FOLDER_TAG8", "MSTS Folder Selection changed to AUTOMATIC" },
        { "SELECT_MSTS_FOLDER_TAG9", "MSTS Folder Selection changed to (FIXED) '" },
        { "SE_ERR_ACCESSDENIED_LEG", "The operating system denied access to the specified file. " },
        { "SE_ERR_ASSOCINCOMPLETE_LEG", "The file name association is incomplete or invalid." },
        { "SE_ERR_DDEBUSY_LEG",
            "The DDE transaction could not be completed because other DDE transactions were "
            "being processed." },
        { "SE_ERR_DDEFAIL_LEG", "The DDE transaction failed." },
        { "SE_ERR_DDETIMEOUT_LEG",
            "The DDE transaction could not be completed because the request timed out." },
        { "SE_ERR_DLLNOTFOUND_LEG", "The specified dynamic-link library was not found. " },
        { "SE_ERR_NOASSOC_LEG",
            "There is no application associated with the given file name extension. This error "
            "will also be returned if you attempt to print a file that is not printable." },
        { "SE_ERR_OOM_LEG", "There was not enough memory to complete the operation." },
        { "SE_ERR_SHARE_LEG", "A sharing violation occurred." },
        { "SHOULD_BE_IDENTICAL_LEG", "(They should be identical)\r" },
        { "SHOW_SELECTED_ITEM_TAG", "Show Selected Item" },
        { "SHOW_SUGGESTED_ALIASES_TAG", "Show &Alias Folders" },
        { "SHOW_TRAINSET_FOLDERS_TAG", "Show Trainset Folders" },
        { "STALE_TEMP_FILE_ERROR",
            "A temporary file that an earlier run left behind could not be removed: '" },
        { "STARTUP_ACTIONS_COMPLETE", "Startup Actions Complete" },
        { "STATUS_TEXT_BUILDING_FILE_LIST", "Building File List " },
        { "STATUS_TEXT_CHECKING", "Checking" },
        { "STATUS_TEXT_COUNTING", "Counting in" },
        { "STATUS_TEXT_DELETING_FILE", "Deleting file" },
        { "STATUS_TEXT_DELETING_MOVING_FILE", "Deleting/Moving file" },
        { "STATUS_TEXT_DEL_TREE_ITEM", "Deleting Tree item" },
        { "STATUS_TEXT_FOUND_STOCK", "Found Stock" },
        { "STATUS_TEXT_LOADING", "Loading" },
        { "STATUS_TEXT_LOADING_ACTIVITY", "Loading Activity" },
        { "STATUS_TEXT_LOADING_CABVIEW", "Loading Cabview" },
        { "STATUS_TEXT_LOADING_CONSIST", "Loading Consist" },
        { "STATUS_TEXT_LOADING_PATH", "Loading Path" },
        { "STATUS_TEXT_LOADING_ROUTE", "Loading Route" },
        { "STATUS_TEXT_LOADING_SERVICE", "Loading Service" },
        { "STATUS_TEXT_LOADING_SOUND", "Loading Sound" },
        { "STATUS_TEXT_LOADING_STOCK", "Loading Stock" },
        { "STATUS_TEXT_MOVING_DELETING_FILE", "Moving/Deleting file" },
        { "STATUS_TEXT_MOVING_FILE_TO", "Moving file to" },
        { "STATUS_TEXT_PROGRESS_OF", " of " },
        { "STATUS_TEXT_SAVING", "Saving" },
        { "STATUS_TEXT_SAVING_GLOBAL_SETTING", "Saving Global Setting" },
        { "STATUS_TEXT_SEARCHING", "Searching" },
        { "STOCK_AVAILABLE_TAG", "Stock Items Available" },
        { "STOCK_FILTER_HINT",
            "Mark checkbox(es) to restrict the Stock Items list to items of the type(s) "
            "selected.|" },
        { "STOCK_NAME_FILTER_HINT",
            "Enter all or part of a Stock Item Name to restrict\r"
            "any Stock Items displayed in the Stock Item list\r" },
        { "STOCK_SELECTED_TAG", "Stock Items Selected" },
        { "STOREIND_FILTER_HINT",
            "Choose a status to restrict any items displayed\r"
            "in the Available list to those in the chosen state|" },
        { "STORE_ACTIVITY_TAG",
            "Store Selected\r"
            "Activity(ies)" },
        { "STORE_MENU_TAG", "Store" },
        { "STORE_MOVE_ALL_IN_OLD", "', which holds all of its files." },
        { "STORE_MOVE_KEPT",
            "'.\r"
            "The storage folder is still '" },
        { "STORE_MOVE_NOT_DONE", "The storage folder could not be moved to '" },
        { "STORE_MOVE_OLD_LEFT",
            "Every file has arrived in the new storage folder, but some could not be removed from '" },
        { "STORE_MOVE_SPLIT", "', but some of its files are now in '" },
        { "STORE_ROUTE_TAG",
            "Store Selected\r"
            "Route(s)" },
        { "SURVEY_ERRORS",
            "At least one error occurred during the preparations for the Move Process.\r"
            "\r" },
        { "SVIEW_INCOMPATIBLE_LEG",
            "Failure in operation with TRAINLIB.OCX.\r"
            "\r"
            "If this problem occurs when starting the viewer, make sure\r"
            "that you have installed the latest version of SVIEW." },
        { "SVIEW_PARAMS_DESC_TEXT",
            "Enter the location of the MSTS Shape Viewer program on your computer." },
        { "SVIEW_PARAMS_PROGNAME", "SVIEW (SVIEW.EXE)" },
        { "TRAFFIC_DISCREPANCY_LEG1",
            "There is a discrepancy in the specification of at least one Traffic Service" },
        { "TRAINSET_ALIASES_TAG", "TRAINSET Alias Target Folders" },
        { "TRAINSET_FOLDERS_SELECTED_TAG", "Selected" },
        { "TRAINSET_FOLDERS_TAG", "TRAINSET Folders" },
        { "TREE_HEADING_ACTIVITIES", "Activities" },
        { "TREE_HEADING_ALIASES", "Alias Folders Used" },
        { "TREE_HEADING_BRIEFING", "Briefing" },
        { "TREE_HEADING_CONSISTS", "Consists" },
        { "TREE_HEADING_CONSIST_DETAILS", "Consist Details" },
        { "TREE_HEADING_CONTENTS", "Contents" },
        { "TREE_HEADING_DESCRIPTION", "Description" },
        { "TREE_HEADING_DETAILS", "Details" },
        { "TREE_HEADING_ENGINES", "Engines" },
        { "TREE_HEADING_ERROR_ANALYSIS", "Analysis of Error Items" },
        { "TREE_HEADING_EXPCON", "Explore Mode Consists" },
        { "TREE_HEADING_EXPPATH", "Explore Mode Paths" },
        { "TREE_HEADING_FILE", "File" },
        { "TREE_HEADING_FILE_NAME", "File Name" },
        { "TREE_HEADING_FOLDER", "Folder" },
        { "TREE_HEADING_FROM", "From" },
        { "TREE_HEADING_GLOBAL", "Global Settings" },
        { "TREE_HEADING_IN_STORE", "In Store" },
        { "TREE_HEADING_IN_USE", "In Use" },
        { "TREE_HEADING_LOOSE_STOCK", "Loose Stock" },
        { "TREE_HEADING_LOT_NUMBER", "Lot Number" },
        { "TREE_HEADING_MAINTCON", "Maintenance Mode Consists" },
        { "TREE_HEADING_MAINTPATH", "Maintenance Mode Paths" },
        { "TREE_HEADING_MAINTSTK", "Maintenance Mode Stock" },
        { "TREE_HEADING_NOT_USED", "Not Used" },
        { "TREE_HEADING_PATH", "Path" },
        { "TREE_HEADING_PATHS", "Paths" },
        { "TREE_HEADING_PLAYER_SERVICE", "Player Service" },
        { "TREE_HEADING_ROUTES", "Routes" },
        { "TREE_HEADING_ROUTE_ID", "Route ID" },
        { "TREE_HEADING_SERVICES", "Services" },
        { "TREE_HEADING_SERVICE_DETAILS", "Service Details" },
        { "TREE_HEADING_SERVICE_PATTERN", "Service Pattern" },
        { "TREE_HEADING_STATISTICS", "Quenby Statistics" },
        { "TREE_HEADING_STOCK_ITEMS", "Stock Items" },
        { "TREE_HEADING_TO", "To" },
        { "TREE_HEADING_TOTAL", "Total" },
        { "TREE_HEADING_TOTALS", "Totals" },
        { "TREE_HEADING_TRAFFIC", "Traffic" },
        { "TREE_HEADING_TSECTION_ACTION", "Action When Unstoring" },
        { "TREE_HEADING_TSECTION_ACTION_MAINTENANCE", "Maintenance Mode" },
        { "TREE_HEADING_TSECTION_ACTION_SIMULATION", "Simulation Mode" },
        { "TREE_HEADING_TSECTION_BUILD", "Build" },
        { "TREE_HEADING_TSECTION_DEFAULT", "System Default" },
        { "TREE_HEADING_TSECTION_NAME", "TSECTION.DAT" },
        { "TREE_HEADING_TSECTION_SPECIFIED", "Specified" },
        { "TREE_HEADING_TYPE", "Type" },
        { "TREE_HEADING_WAGONS", "Wagons" },
        { "TREE_PANEL_MAINT_LABEL", "Routes, Activities, Consists && Stock" },
        { "TREE_PANEL_SIM_LABEL", "Routes, Activities && Consists" },
        { "TSECTION_ACTION_STRINGS",
            "Use any TSECTION.DAT file\r"
            "Use this  specific File\r"
            "Use any TSECTION.DATfile with this Build No. or a higher one" },
        { "TSECTION_CHOSEN_LEG", "Chosen TSECTION.DAT File:\r" },
        { "TSECTION_CONFLICT_LEG",
            "There is a conflict between the TSECTION.DAT specifications for the Routes which "
            "you are attempting to unstore. Only 1 TSECTION.DAT file can be active in MSTS." },
        { "TSECTION_DEFAULT_ERROR_3",
            "The system default TSECTION.DAT file that was specified\r"
            "(" },
        { "TSECTION_INVALID_FILE", "The file specified is not a valid TSECTION.DAT file." },
        { "TSECTION_MAINTENANCE_ERROR",
            "A TSECTION.DAT file has been specified.\r"
            "\r"
            "You cannot specify 'use any TSECTION.DAT file' when unstoring in Maintenance Mode." },
        { "TSECTION_MISSING_ERROR_1",
            ")\r"
            "cannot be found.\r"
            "\r"
            " You must correct this error before continuing." },
        { "TSECTION_MOVE_ERROR1",
            "Error in moving the TSECTION.DAT file\r"
            "(" },
        { "TSECTION_MOVE_ERROR2",
            ")\r"
            "   to\r"
            "(" },
        { "TSECTION_NO_CONFLICT_LEG",
            "The Routes now selected have compatible TSECTION.DAT specifications. The "
            "TSECTION.DAT file which will be used is indicated below." },
        { "TSECTION_NO_DEFAULT_ERROR1",
            "Before you can specify TSECTION.DAT information for a Route,\r"
            "you must specify the system default TSECTION.DAT information.\r"
            "\r"
            "(See Tools/Options/TSECTION.DAT Default Settings)" },
        { "TSECTION_NO_DEFAULT_ERROR2",
            "Before you can remove the system default TSECTION.DAT information,\r"
            "you must remove any TSECTION.DAT information which has been specified\r"
            "for the following individual Routes :-\r"
            "\r" },
        { "TSECTION_REMINDER_LEG",
            "Reminder:To make this function fully operational\r"
            "you now need to specify the TSECTION.DAT file to use \r"
            "for those routes where the default setting is not appropriate." },
        { "TSECTION_SET_LEG1_DEFAULT",
            "the system default. Leave this blank if you do not want Quenby to change the "
            "TSECTION.DAT file used." },
        { "TSECTION_SET_LEG1_ROUTE",
            "this Route. Leave this blank if you want Quenby to use the system default "
            "TSECTION.DAT file specification for this Route." },
        { "TSECTION_SET_LEG1_START",
            "Enter the location of the TSECTION.DAT file on your computer that you want to use "
            "for" },
        { "TSECTION_SET_LEG2_DEFAULT",
            "Everything Unstored! is used, or when there is no TSECTION.DAT specification for a "
            "particular Route being unstored." },
        { "TSECTION_SET_LEG2_ROUTE", "Route is unstored." },
        { "TSECTION_SET_LEG2_START", "This specification will be followed when" },
        { "TSECTION_SPECIFIC_ERROR_1", "The TSECTION.DAT file that was specified for the Route '" },
        { "TSECTION_SPECIFIC_ERROR_2",
            "'\r"
            "(" },
        { "TSECTION_TARGET_ERROR1",
            "You cannot specify this file as the TSECTION.DAT file to be used\r" },
        { "TSECTION_TARGET_ERROR2",
            "because this is the target location to which the file will be unstored." },
        { "TSECTION_TARGET_ERROR3",
            "because this is the TSECTION.DAT file for dynamic track belonging to a Route." },
        { "TYPE_ACTIVITY_LEG", "Activity" },
        { "TYPE_AI_LEG", "AI Loco." },
        { "TYPE_CARRIAGE_LEG", "Passenger" },
        { "TYPE_CONSIST_LEG", "Consist" },
        { "TYPE_DIESEL_LEG", "Diesel" },
        { "TYPE_DRIVEABLE_LEG", "Driveable" },
        { "TYPE_ELECTRIC_LEG", "Electric" },
        { "TYPE_ENGINE_LEG", "Engine" },
        { "TYPE_EXPLORE_MODE_CONSIST_LEG", "Explore Mode Consist" },
        { "TYPE_EXPLORE_MODE_PATH_LEG", "Explore Mode Path" },
        { "TYPE_FREIGHT_LEG", "Freight" },
        { "TYPE_GLOBAL_LEG", "Global Setting" },
        { "TYPE_HEADING_LEG", "Heading" },
        { "TYPE_LIGHT_ENGINE_LEG", "Light Engine" },
        { "TYPE_MAINTENANCE_CONSIST_LEG", "Maintenance Mode Consist" },
        { "TYPE_MAINTENANCE_PATH_LEG", "Maintenance Mode Path" },
        { "TYPE_MAINTENANCE_STOCK_LEG", "Maintenance Mode Stock" },
        { "TYPE_PATH_LEG", "Path" },
        { "TYPE_ROUTE_LEG", "Route" },
        { "TYPE_SERVICE_LEG", "Service" },
        { "TYPE_STEAM_LEG", "Steam" },
        { "TYPE_STOCK_ITEM_LEG", "Stock Item" },
        { "TYPE_TENDER_LEG", "Tender" },
        { "TYPE_UNKNOWN_LEG", "Unknown" },
        { "UNEXPECTED_LEG", "Error: Unexpected result at" },
        { "UNSTORE_ACTIVITY_TAG",
            "Unstore Selected\r"
            "Activity(ies)" },
        { "UNSTORE_EVERYTHING_QUERY_TAG",
            "Do you really want to go ahead and Unstore Everything?\r"
            "This may take several minutes to complete." },
        { "UNSTORE_MENU_TAG", "Unstore" },
        { "UNSTORE_ROUTE_TAG",
            "Unstore Selected\r"
            "Route(s)" },
        { "UNSTORE_SELECTED_QUERY_TAG",
            "Do you really want to go ahead and prepare the selected Route(s) for maintenance?\r"
            "This may take several minutes to complete." },
        { "USED_IN_ROUTE_FILTER_HINT",
            "Choose one of the Routes in the list to restrict any items displayed\r"
            "to those which are used in the Route|" },
        { "USING_LEG", "Using" },
        { "VIEWER_HELP_LEG1",
            "A Animates the model.\r"
            "\r"
            "R Shows the other side of the model.\r"
            "\r"
            "<- or -> moves to the next item in a Consist.\r"
            "\r"
            "[Shift]+<- or [Shift]+-> Move to the end of the Consist.\r"
            "\r"
            "[Shift]+Z toggles the FPS display.\r"
            "\r"
            "[Home] Returns to the initial view position." },
        { "VIEWER_HELP_LEG1A",
            "\r"
            "\r"
            "[Insert] Increases the light in shadows\r"
            "\r"
            "[Delete] Decreases the light in shadows\r"
            "\r"
            "+ (plus) Moves the viewing position closer to the model\r"
            "\r"
            "- (minus) Moves the viewing position further away from the model" },
        { "VIEWER_HELP_LEG2",
            "\r"
            "\r"
            "[F1] Toggles the Help (this) display\r"
            "\r"
            "[F6] Edit DirectX Display options\r"
            "\r"
            "[F8] Change Background colour\r"
            "\r"
            "[F11] take screenshot.\r"
            "\r"
            "[F12] Toggles the 'Full Screen' mode - actually full screen width, at the same "
            "apect ratio.\r"
            "\r"
            "[Ctrl][F6] moves to the next window in the list of open Viewer windows.\r"
            "\r"
            "[Ctrl][Shift][F6] moves to the previous window in the list of open Viewer "
            "windows.\r"
            "\r"
            "[Ctrl]+P Toggles Orthogonal setting.\r"
            "\r"
            "[Ctrl]+S Saves the current settings of Background colour, [F12] toggle, the "
            "ambient lighting level, the Viewer window height and the viewing distance." },
        { "VIEWER_HELP_LEG3",
            "\r"
            "\r"
            "Holding the [Shift] key down and selecting Close or Minimise will affect all of "
            "the open Viewer windows.\r"
            "\r"
            "[Esc] Closes an open Viewer window." },
        { "VIEW_ALL_LEG", "View All" },
        { "WAIT_ACTION_ERR_LEG1", "Quenby cannot find the MSTS application window." },
        { "WARNING_LEG", "Warning" },
        { "WARN_NO_VALID_ACTIVTY",
            "No valid Activity was found in this Route.\r"
            "\r"
            "(MSTS requires at least one valid Activity for you to be able to Explore the Route)" },
        { "WARN_UNSTORE_EVERYTHING",
            "There are still files present in your Quenby Storage Folder\r"
            "This may be caused by the files being in use by Windows\r"
            "Make sure that you do not have any files from the Quenby folder open\r"
            "and make sure that Explorer is not viewing the Quenby Storage Folder\r"
            "then run 'Unstore Everything!' again" },
        { "WEATHER_LEG_STRINGS",
            "Clear\r"
            "Snow\r"
            "Rain" },
        { "WHERE_USED_NO_UNUSED_TAG", "no Unused" },
        { "WHERE_USED_TAG", "Where Used Report" },
        { "WHERE_USED_UNUSED_TAG", "Unused Items Report" },
        { "WRITE_ERROR", "Error: Writing to file '" },
    };
    // clang-format on

} // namespace

std::span<const MessageEntry> EnglishMessageTable() { return kEnglish; }

} // namespace quenby
