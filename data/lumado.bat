@ECHO OFF
REM LUMADO - reads the Quorvane documents on the screen with TORVELIN.
REM   LUMADO          the operator's manual
REM   LUMADO ORDER    the registration order form
REM   LUMADO PROBLEM  the problem report form
REM   LUMADO CATALOG  the catalogue of our other programs
IF "%1"=="" GOTO MANUAL
IF "%1"=="ORDER" GOTO ORDER
IF "%1"=="order" GOTO ORDER
IF "%1"=="PROBLEM" GOTO PROBLEM
IF "%1"=="problem" GOTO PROBLEM
IF "%1"=="CATALOG" GOTO CATALOG
IF "%1"=="catalog" GOTO CATALOG
TORVELIN %1
GOTO END
:MANUAL
TORVELIN QVANE.DOC
GOTO END
:ORDER
TORVELIN ZENTA.FRM
GOTO END
:PROBLEM
TORVELIN KOVRA.FRM
GOTO END
:CATALOG
TORVELIN BRAMSIL.DOC
:END
