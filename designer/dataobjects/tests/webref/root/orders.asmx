<%@ WebService Language="C#" Class="Orders" %>
